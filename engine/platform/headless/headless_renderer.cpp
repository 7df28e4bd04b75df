/*
 * Checks drawing calls and records them in a soft::Raster, which produces the pixels later, in
 * flush(). Recorded draws point at the images in textures_, so changing or destroying a texture
 * flushes first, as do readPixels() and present(). The viewport moves the origin of the vertices
 * and, together with the clip, bounds where they draw; beginFrame() and resize() reset both.
 */
#include "engine/platform/headless/headless_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/base/log.hpp"
#include "engine/platform/headless/soft_raster.hpp"

namespace engine {
namespace {

constexpr int kMaxTextureSide = 16384;
constexpr float kMaxCoordinate = 1.0e7f;  // keeps the rasteriser's integer edge maths in range

// From position and size to edges; the right and bottom edges are exclusive.
soft::Box toBox(const PixelRect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

// Expects w and h to be set and rgba to hold w * h * 4 bytes. A null rgba makes the image fully
// transparent.
bool store(soft::Image& img, const std::uint8_t* rgba) {
    const std::size_t n = static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h);
    if (!img.px.resize(n)) {
        log::error("renderer: no memory for a texture of ", img.w, "x", img.h);
        return false;
    }
    std::uint32_t* out = img.px.data();
    if (!rgba) {
        std::fill(out, out + n, 0u);
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = rgba + i * 4;
        // Packs to 0xAARRGGBB, the order the rasteriser reads: bytes 11 22 33 FF become
        // 0xFF112233.
        out[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return true;
}

}  // namespace

HeadlessRenderer::HeadlessRenderer(int w, int h, int threads) : raster_(std::make_unique<soft::Raster>(threads)) {
    if (w <= 0 || h <= 0 || !resize(w, h))
        throw std::runtime_error("headless renderer: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                 " output");
}

// Defined here because unique_ptr needs the complete soft::Raster and soft::Image, which the
// header only declares.
HeadlessRenderer::~HeadlessRenderer() = default;

int HeadlessRenderer::threads() const { return raster_->threads(); }

// A refused size changes nothing. An accepted one also drops draws that were recorded but not yet
// flushed.
bool HeadlessRenderer::resize(int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) return false;
    raster_->resize(w, h);
    viewport_.reset();
    clip_.reset();
    return true;
}

TextureId HeadlessRenderer::createTexture(int w, int h, const std::uint8_t* rgba, bool linearFilter) {
    if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
        log::error("renderer: refused a texture of ", w, "x", h);
        return 0;
    }
    auto img = std::make_unique<soft::Image>();
    img->w = w;
    img->h = h;
    img->linear = linearFilter;
    if (!store(*img, rgba)) return 0;
    // Ids count up and are not reused after destroyTexture(); 0 reports a failure.
    const TextureId id = nextId_++;
    textures_.emplace(id, std::move(img));
    return id;
}

bool HeadlessRenderer::updateTexture(TextureId id, const std::uint8_t* rgba) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return false;
    raster_->flush();  // what was drawn before sees the old pixels
    return store(*it->second, rgba);
}

void HeadlessRenderer::destroyTexture(TextureId id) {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    // Recorded draws hold bare pointers to the image, so they must be drawn before it is freed.
    raster_->flush();
    textures_.erase(it);
}

glm::ivec2 HeadlessRenderer::textureSize(TextureId id) const {
    if (id == kWhiteTexture) return {1, 1};
    auto it = textures_.find(id);
    if (it == textures_.end()) return {0, 0};
    return {it->second->w, it->second->h};
}

void HeadlessRenderer::beginFrame() {
    viewport_.reset();
    clip_.reset();
}

void HeadlessRenderer::clear(Rgba8 color, std::optional<PixelRect> area) {
    if (!area) return raster_->fill(color, nullptr);  // ignores viewport and clip
    if (area->w <= 0 || area->h <= 0) return;
    const soft::Box box = toBox(*area);
    raster_->fill(color, &box);
}

void HeadlessRenderer::setViewport(std::optional<PixelRect> viewport) { viewport_ = viewport; }

void HeadlessRenderer::setClip(std::optional<PixelRect> clip) { clip_ = clip; }

void HeadlessRenderer::drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                                    int indexCount) {
    // Without a viewport, the whole output is used.
    const PixelRect vp = viewport_.value_or(PixelRect{0, 0, raster_->width(), raster_->height()});
    if (vp.w <= 0 || vp.h <= 0 || !vertices || vertexCount < 3) return;
    soft::Box area = toBox(vp);
    if (clip_) {
        const soft::Box c = toBox(*clip_);
        // Both boxes are in output pixels; the viewport does not shift the clip. A viewport from
        // 100 to 300 with a clip from 50 to 200 leaves 100 to 200.
        area = {std::max(area.x0, c.x0), std::max(area.y0, c.y0), std::min(area.x1, c.x1), std::min(area.y1, c.y1)};
        if (area.empty()) return;  // an empty clip hides everything
    }
    // Logs the first refusal of this renderer only, as a bad draw repeated each frame would flood
    // the log.
    auto refuse = [this](const char* why) {
        if (!reportedDrawError_) log::error("renderer: dropped geometry: ", why);
        reportedDrawError_ = true;
    };
    const soft::Image* image = nullptr;
    if (texture != kWhiteTexture) {
        auto it = textures_.find(texture);
        if (it == textures_.end()) return refuse("unknown texture");
        image = it->second.get();
    }
    // The raster looks up vertices without checking indices or counts itself, so the list has to
    // pass here first.
    if (const char* why = triangleListProblem(vertexCount, indices, indexCount)) return refuse(why);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        // The raster converts positions to int, which is undefined for NaN and for values an int
        // cannot hold. One bad vertex drops the whole call.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::fabs(v.x) > kMaxCoordinate ||
            std::fabs(v.y) > kMaxCoordinate)
            return refuse("vertex position not finite or out of range");
    }
    raster_->draw(image, vertices, vertexCount, indices, indices ? indexCount : 0, vp.x, vp.y, area);
}

bool HeadlessRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    raster_->flush();
    w = raster_->width();
    h = raster_->height();
    const auto& frame = raster_->frame();
    rgba.resize(frame.size() * 4);
    std::uint8_t* out = rgba.data();
    // Frame pixels are 0x00RRGGBB without alpha, so the output is written as opaque.
    for (const std::uint32_t p : frame) {
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
        out[3] = 255;
        out += 4;
    }
    return w > 0 && h > 0;
}

void HeadlessRenderer::present() { raster_->flush(); }

glm::ivec2 HeadlessRenderer::outputSize() const { return {raster_->width(), raster_->height()}; }

}  // namespace engine
