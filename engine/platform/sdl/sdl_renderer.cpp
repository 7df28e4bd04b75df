/*
 * Draws the engine's textured triangles through an SDL_Renderer. The constructor finds out whether
 * the backend accepts a premultiplied blend, and that answer then governs texture uploads, texture
 * blend modes and vertex colours, which must agree. Viewport and clip are kept in output pixels
 * and applyViewportAndClip translates them for SDL, so code that changes SDL's viewport or clip
 * directly calls it afterwards to restore them. Geometry that SDL could not handle is dropped,
 * with one log line for the first case.
 */
#include "engine/platform/sdl/sdl_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// Straight-alpha textures sampled with linear filtering bleed the colour of transparent texels
// into the edges; GPU renderers get premultiplied pixels and this blend instead.
SDL_BlendMode premultipliedBlend() {
    // Result = source + destination * (1 - source alpha), as the colour already carries its alpha.
    // White at alpha 128 is stored as 128; over a destination of 100 it gives about 128 + 50 =
    // 178.
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Also keeps the row pitch w * 4 small, at most 65536 bytes.
constexpr int kMaxTextureSide = 16384;
// Pixels converted per band of an upload (256 KB of scratch).
constexpr int kUploadBandPixels = 64 * 1024;
constexpr float kMaxCoordinate = 1.0e7f;  // keeps SDL's fixed-point rasteriser from overflowing

// Adding 127 before dividing rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
// 100. Alpha 255 leaves the colour unchanged and alpha 0 gives 0.
std::uint8_t mulAlpha(std::uint8_t c, std::uint8_t a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }

SDL_Rect toSdl(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// Rectangles that only touch count as not overlapping. {0, 0, 100, 50} and {80, 10, 50, 50} share
// {80, 10, 20, 40}.
std::optional<PixelRect> intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* ownedSurface)
    : renderer_(renderer), ownedSurface_(ownedSurface) {
    // Applies to geometry without a texture and to filled rectangles; textures carry a blend mode
    // of their own.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Probe once whether this backend takes the premultiplied blend.
    if (SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        premultiplied_ = SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0;
        SDL_DestroyTexture(probe);
    }
    // A refused probe leaves an error text in SDL that a later SDL_GetError() could report by
    // mistake.
    SDL_ClearError();
}

SdlRenderer::~SdlRenderer() {
    // Textures belong to the renderer and go before it. The surface goes last, because the
    // renderer may still be drawing into it until it is destroyed.
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.handle);
    textures_.clear();
    if (target_) SDL_DestroyTexture(target_);
    SDL_DestroyRenderer(renderer_);
    if (ownedSurface_) SDL_FreeSurface(ownedSurface_);
}

std::string SdlRenderer::name() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

bool SdlRenderer::useOffscreenTarget(int w, int h) {
    // Opaque like a window's back buffer: read-back pixels always have alpha 255.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        log::error("renderer: cannot create a ", w, "x", h, " target: ", SDL_GetError());
        return false;
    }
    if (SDL_SetRenderTarget(renderer_, t) != 0) {
        log::error("renderer: cannot draw into the target: ", SDL_GetError());
        SDL_DestroyTexture(t);
        return false;
    }
    // The old target is freed only after the renderer has switched to the new one.
    if (target_) SDL_DestroyTexture(target_);
    target_ = t;
    // A fresh target starts opaque black, as a window's back buffer does.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    viewport_.reset();
    clip_.reset();
    applyViewportAndClip();
    return true;
}

bool SdlRenderer::upload(const Texture& t, const std::uint8_t* rgba) {
    // ARGB8888 words are what SDL's software blitters are fastest with; GPU renderers take them too.
    // Converted a band of rows at a time: a whole 2048 px page would need 16 MB of scratch.
    const int bandRows = std::max(1, std::min(t.h, kUploadBandPixels / std::max(1, t.w)));
    uploadScratch_.resize(static_cast<std::size_t>(t.w) * static_cast<std::size_t>(bandRows));
    std::uint32_t* out = uploadScratch_.data();
    for (int y0 = 0; y0 < t.h; y0 += bandRows) {
        const int rows = std::min(bandRows, t.h - y0);
        const std::size_t count = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(rows);
        if (!rgba) {
            // Null pixels mean transparent, and all-zero words are that in straight and
            // premultiplied form alike.
            std::fill(out, out + count, 0u);
        } else {
            const std::uint8_t* band = rgba + static_cast<std::size_t>(y0) * static_cast<std::size_t>(t.w) * 4;
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* p = band + i * 4;
                const std::uint8_t a = p[3];
                std::uint32_t r = p[0], g = p[1], b = p[2];
                if (premultiplied_) r = mulAlpha(p[0], a), g = mulAlpha(p[1], a), b = mulAlpha(p[2], a);
                out[i] = (std::uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
            }
        }
        const SDL_Rect rect{0, y0, t.w, rows};
        // A failure stops here, so bands sent earlier already hold the new pixels.
        if (SDL_UpdateTexture(t.handle, &rect, out, t.w * 4) != 0) {
            log::error("renderer: texture upload failed: ", SDL_GetError());
            return false;
        }
    }
    return true;
}

TextureId SdlRenderer::createTexture(int w, int h, const std::uint8_t* rgba, bool linearFilter) {
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        log::error("renderer: refused a texture of ", w, "x", h);
        return 0;
    }
    SDL_Texture* handle = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!handle) {
        log::error("renderer: cannot create a ", w, "x", h, " texture: ", SDL_GetError());
        return 0;
    }
    // Must match the form upload() writes: premultiplied pixels under the ordinary blend would be
    // multiplied by alpha twice and come out dark.
    SDL_SetTextureBlendMode(handle, premultiplied_ ? premultipliedBlend() : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(handle, linearFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    Texture t{handle, w, h};
    if (!upload(t, rgba)) {
        SDL_DestroyTexture(handle);
        return 0;
    }
    // The id is taken only after the upload has succeeded, so a failed creation uses up none.
    const TextureId id = nextId_++;
    textures_.emplace(id, t);
    return id;
}

bool SdlRenderer::updateTexture(TextureId id, const std::uint8_t* rgba) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return false;
    return upload(it->second, rgba);
}

void SdlRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.handle);
    textures_.erase(it);
}

glm::ivec2 SdlRenderer::textureSize(TextureId id) const {
    if (id == kWhiteTexture) return {1, 1};
    auto it = textures_.find(id);
    if (it == textures_.end()) return {0, 0};
    return {it->second.w, it->second.h};
}

void SdlRenderer::beginFrame() {
    viewport_.reset();
    clip_.reset();
    applyViewportAndClip();
}

// Brings SDL in line with viewport_ and clip_, and works out drawingDisabled_ afresh each time.
// That flag makes drawGeometry skip its work when the viewport is empty or the clip lies outside
// it, since SDL has no setting for "draw nothing" here.
void SdlRenderer::applyViewportAndClip() {
    drawingDisabled_ = false;
    const glm::ivec2 out = outputSize();
    const PixelRect whole{0, 0, out.x, out.y};
    const PixelRect vp = viewport_.value_or(whole);
    if (vp.w <= 0 || vp.h <= 0) drawingDisabled_ = true;
    if (viewport_ && !drawingDisabled_) {
        const SDL_Rect r = toSdl(vp);
        SDL_RenderSetViewport(renderer_, &r);
    } else {
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    if (clip_ && !drawingDisabled_) {
        // SDL takes the clip relative to the viewport and treats an empty one as "no clip".
        const auto visible = intersect(*clip_, vp);
        if (!visible) {
            drawingDisabled_ = true;
        } else {
            // With viewport {100, 50, 200, 200} and clip {150, 40, 100, 100}, the visible part is
            // {150, 50, 100, 90} and SDL gets {50, 0, 100, 90}.
            const SDL_Rect r{visible->x - vp.x, visible->y - vp.y, visible->w, visible->h};
            SDL_RenderSetClipRect(renderer_, &r);
        }
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void SdlRenderer::clear(Rgba8 color, std::optional<PixelRect> area) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    if (!area) {
        SDL_RenderClear(renderer_);  // ignores viewport and clip
        return;
    }
    if (area->w <= 0 || area->h <= 0) return;
    // The area is in output pixels, so viewport and clip are lifted for the fill and put back at
    // the end. Blending is off so that the colour's alpha replaces what is there instead of mixing
    // with it.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect r = toSdl(*area);
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    applyViewportAndClip();
}

void SdlRenderer::setViewport(std::optional<PixelRect> viewport) {
    viewport_ = viewport;
    applyViewportAndClip();
}

void SdlRenderer::setClip(std::optional<PixelRect> clip) {
    clip_ = clip;
    applyViewportAndClip();
}

void SdlRenderer::drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount) {
    if (drawingDisabled_ || !vertices || vertexCount < 3) return;
    auto refuse = [this](const char* why) {
        // The flag is never reset here, so a caller that repeats the mistake every frame does not
        // flood the log.
        if (!reportedDrawError_) log::error("renderer: dropped geometry: ", why);
        reportedDrawError_ = true;
    };
    SDL_Texture* handle = nullptr;
    if (texture != kWhiteTexture) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return refuse("unknown texture");
        handle = it->second.handle;
    }
    if (const char* why = triangleListProblem(vertexCount, indices, indexCount)) return refuse(why);
    colorScratch_.resize(static_cast<std::size_t>(vertexCount));
    // Texture and vertex colour are multiplied together, so with premultiplied texels the vertex
    // colour has to be premultiplied as well. Without a texture the renderer's ordinary blend
    // applies and the colour stays straight.
    const bool premultiply = handle && premultiplied_;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        // std::fabs of a NaN compares false with the limit, so the finite test has to be made
        // separately.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::fabs(v.x) > kMaxCoordinate ||
            std::fabs(v.y) > kMaxCoordinate)
            return refuse("vertex position not finite or out of range");
        colorScratch_[static_cast<std::size_t>(i)] =
            premultiply ? SDL_Color{mulAlpha(v.r, v.a), mulAlpha(v.g, v.a), mulAlpha(v.b, v.a), v.a}
                        : SDL_Color{v.r, v.g, v.b, v.a};
    }
    constexpr int stride = static_cast<int>(sizeof(Vertex));
    // Positions and texture coordinates are read in place from the Vertex array by stride; only
    // the colours come from the scratch copy, tightly packed.
    if (SDL_RenderGeometryRaw(renderer_, handle, &vertices[0].x, stride, colorScratch_.data(),
                              static_cast<int>(sizeof(SDL_Color)), &vertices[0].u, stride, vertexCount, indices,
                              indices ? indexCount : 0, static_cast<int>(sizeof(int))) != 0)
        refuse(SDL_GetError());
}

bool SdlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    const glm::ivec2 out = outputSize();
    w = out.x;
    h = out.y;
    // When the output size cannot be read it is 0 x 0, which leaves rgba empty and returns false.
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    if (w <= 0 || h <= 0) return false;
    // SDL reads relative to the viewport; read the whole output.
    SDL_RenderSetViewport(renderer_, nullptr);
    const int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    // Done before looking at rc, so a failed read also gets its viewport back.
    applyViewportAndClip();
    if (rc != 0) {
        log::error("renderer: cannot read pixels: ", SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::present() { SDL_RenderPresent(renderer_); }

glm::ivec2 SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {0, 0};
    return {w, h};
}

}  // namespace engine
