#include "engine/render/render_context.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/texture_cache.hpp"

namespace engine {
namespace {

std::uint8_t channel(float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

RenderContext::RenderContext(Renderer& renderer, TextureCache& textures, const Camera* camera, PixelRect viewport,
                             const Mat4& worldToPixels)
    : renderer_(renderer), textures_(textures), camera_(camera), viewport_(viewport), worldToPixels_(worldToPixels) {
    renderer_.setViewport(viewport_);
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

RenderContext::~RenderContext() {
    flush();
    renderer_.setClip(std::nullopt);
}

Vec2 RenderContext::toPixels(Vec3 p) const {
    const Vec4 q = worldToPixels_ * Vec4(p, 1.f);
    return {q.x, q.y};
}

Vertex RenderContext::vertex(Vec2 px, Color c, Vec2 uv) {
    return Vertex{px.x, px.y, channel(c.r), channel(c.g), channel(c.b), channel(c.a), uv.x, uv.y};
}

void RenderContext::begin(const Texture* texture, int vertices) {
    // Indices are ints but SDL's software path is happiest with batches well below 2^16.
    if (batchOpen_ && (texture != batchTexture_ || vertices_.size() + static_cast<std::size_t>(vertices) > 60000))
        flush();
    batchTexture_ = texture;
    batchOpen_ = true;
}

void RenderContext::drawQuad(const Texture* texture, const std::array<Vec3, 4>& corners,
                             const std::array<Vec2, 4>& uvs, Color color) {
    if (color.a <= 0.f) return;
    begin(texture, 4);
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back(vertex(toPixels(corners[i]), color, uvs[i]));
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void RenderContext::drawSprite(const SpriteFrame& sprite, const Mat4& model, Color color, bool flipX, bool flipY) {
    if (color.a <= 0.f) return;
    float x0 = -sprite.pivot.x * sprite.size.x, x1 = x0 + sprite.size.x;
    float y0 = -sprite.pivot.y * sprite.size.y, y1 = y0 + sprite.size.y;
    // Flipping mirrors the picture about the pivot, as a negative scale would.
    if (flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY) {
        y0 = -y0;
        y1 = -y1;
    }
    const Mat4 m = worldToPixels_ * model;
    auto px = [&](float x, float y) {
        const Vec4 q = m * Vec4(x, y, 0.f, 1.f);
        return Vec2(q.x, q.y);
    };
    const Vec2 tl = sprite.uvTopLeft, br = sprite.uvBottomRight;
    begin(sprite.texture, 4);
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(vertex(px(x0, y0), color, {tl.x, br.y}));
    vertices_.push_back(vertex(px(x1, y0), color, {br.x, br.y}));
    vertices_.push_back(vertex(px(x1, y1), color, {br.x, tl.y}));
    vertices_.push_back(vertex(px(x0, y1), color, {tl.x, tl.y}));
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void RenderContext::drawTriangles(const Texture* texture, std::span<const Vec3> positions, std::span<const Vec2> uvs,
                                  std::span<const Color> colors, std::span<const int> indices) {
    if (positions.empty()) return;
    begin(texture, static_cast<int>(positions.size()));
    const int base = static_cast<int>(vertices_.size());
    const Color white = Color::white();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Color c = colors.empty() ? white : colors.size() == 1 ? colors[0] : colors[std::min(i, colors.size() - 1)];
        const Vec2 uv = i < uvs.size() ? uvs[i] : Vec2(0, 0);
        vertices_.push_back(vertex(toPixels(positions[i]), c, uv));
    }
    const int n = static_cast<int>(positions.size());
    if (indices.empty()) {
        for (int i = 0; i + 2 < n; i += 3)
            for (int k = 0; k < 3; ++k) indices_.push_back(base + i + k);
    } else {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] < 0 || indices[i] >= n || indices[i + 1] < 0 || indices[i + 1] >= n || indices[i + 2] < 0 ||
                indices[i + 2] >= n)
                continue;  // a bad triangle is dropped, not drawn from someone else's vertices
            for (int k = 0; k < 3; ++k) indices_.push_back(base + indices[i + k]);
        }
    }
}

void RenderContext::drawPixelTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                       std::span<const int> indices) {
    if (vertices.empty()) return;
    begin(texture, static_cast<int>(vertices.size()));
    const int base = static_cast<int>(vertices_.size());
    const int n = static_cast<int>(vertices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    if (indices.empty()) {
        for (int i = 0; i + 2 < n; i += 3)
            for (int k = 0; k < 3; ++k) indices_.push_back(base + i + k);
        return;
    }
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && indices[i + k] >= 0 && indices[i + k] < n;
        if (ok)
            for (int k = 0; k < 3; ++k) indices_.push_back(base + indices[i + k]);
    }
}

void RenderContext::setClip(std::optional<Rect> screenRect) {
    flush();
    if (!screenRect) {
        renderer_.setClip(std::nullopt);
        return;
    }
    // Screen pixels from the bottom left to output pixels from the top left.
    const glm::ivec2 out = renderer_.outputSize();
    const int x0 = static_cast<int>(std::lround(screenRect->x));
    const int x1 = static_cast<int>(std::lround(screenRect->x + screenRect->width));
    const int yTop = out.y - static_cast<int>(std::lround(screenRect->y + screenRect->height));
    const int yBottom = out.y - static_cast<int>(std::lround(screenRect->y));
    renderer_.setClip(PixelRect{x0, yTop, std::max(0, x1 - x0), std::max(0, yBottom - yTop)});
}

void RenderContext::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    const TextureId id = textures_.bind(renderer_, batchTexture_);
    renderer_.drawGeometry(id, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
