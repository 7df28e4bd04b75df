/*
 * Projects geometry to viewport pixels, gathers it in one vertex list and one index list, and
 * hands both to the renderer as one call per batch. Quads and sprites pass through emitQuad,
 * triangle meshes through drawPixelTriangles; both call begin first, which flushes when the
 * texture changes or the batch would grow too large. Indices count from the start of the batch, so
 * the base index has to be read after begin. Large textured shapes are cut up on the way in, never
 * at flush time.
 */
#include "engine/render/render_context.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/texture_cache.hpp"

namespace engine {
namespace {

// The clamp keeps the cast in range for colours outside 0 to 1, and the added 0.5 rounds to
// nearest: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t channel(float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.f, 1.f) * 255.f + 0.5f); }

// SDL's software rasteriser loses its texture coordinates on large textured triangles (an
// integer overflow: about a million pixels of area on a 2048-pixel page already goes wrong).
// Textured geometry is therefore cut into pieces no longer than this on a side.
constexpr float kMaxTexturedSpan = 384.f;

}  // namespace

RenderContext::RenderContext(Renderer& renderer, TextureCache& textures, const Camera* camera, PixelRect viewport,
                             const Mat4& worldToPixels)
    : renderer_(renderer), textures_(textures), camera_(camera), viewport_(viewport), worldToPixels_(worldToPixels) {
    // The viewport is set once here and not again at each flush, so a context must be flushed
    // before another one is made on the same renderer.
    renderer_.setViewport(viewport_);
    // Both lists start with room for 1024 uncut quads, at 4 vertices and 6 indices each.
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

RenderContext::~RenderContext() {
    // The flush comes first so that the last batch is still cut by its own clip; lifting the clip
    // afterwards keeps it from reaching the next context.
    flush();
    renderer_.setClip(std::nullopt);
}

Vec2 RenderContext::toPixels(Vec3 p) const {
    // There is no divide by w, so the matrix has to be affine, as the orthographic ones made by
    // RenderService are.
    const Vec4 q = worldToPixels_ * Vec4(p, 1.f);
    return {q.x, q.y};
}

Vertex RenderContext::vertex(Vec2 px, Color c, Vec2 uv) {
    return Vertex{px.x, px.y, channel(c.r), channel(c.g), channel(c.b), channel(c.a), uv.x, uv.y};
}

// The count is what the caller is about to append: with 59998 vertices waiting, a plain quad makes
// 60002 and starts a new batch. The first request of a batch is accepted whatever its size.
void RenderContext::begin(const Texture* texture, int vertices) {
    // Indices are ints but SDL's software path is happiest with batches well below 2^16.
    if (batchOpen_ && (texture != batchTexture_ || vertices_.size() + static_cast<std::size_t>(vertices) > 60000))
        flush();
    batchTexture_ = texture;
    batchOpen_ = true;
}

void RenderContext::emitQuad(const Texture* texture, const std::array<Vec2, 4>& px, const std::array<Vec2, 4>& uv,
                             Color color) {
    // Opposite edges of a skewed quad can differ in length, so the longer of each pair decides how
    // many cuts are made.
    const float across = std::max(glm::length(px[1] - px[0]), glm::length(px[2] - px[3]));
    const float up = std::max(glm::length(px[3] - px[0]), glm::length(px[2] - px[1]));
    // A textured edge of 1000 pixels gives ceil(1000 / 384) = 3 pieces of about 333 pixels. Plain
    // colour has no texture coordinates to lose and stays whole.
    const int n = texture && across > kMaxTexturedSpan ? static_cast<int>(std::ceil(across / kMaxTexturedSpan)) : 1;
    const int m = texture && up > kMaxTexturedSpan ? static_cast<int>(std::ceil(up / kMaxTexturedSpan)) : 1;
    begin(texture, (n + 1) * (m + 1));
    const int base = static_cast<int>(vertices_.size());
    if (n == 1 && m == 1) {
        for (int i = 0; i < 4; ++i) vertices_.push_back(vertex(px[i], color, uv[i]));
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
        return;
    }
    // A grid over the quad (bilinear in its corners), so neighbouring cells share their edges.
    for (int j = 0; j <= m; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(m);
        for (int i = 0; i <= n; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(n);
            // Corners run around the quad, so the top edge is mixed from corner 3 to corner 2 to
            // go left to right like the bottom one; the other way round the grid would cross over
            // itself.
            const Vec2 p = glm::mix(glm::mix(px[0], px[1], s), glm::mix(px[3], px[2], s), t);
            const Vec2 q = glm::mix(glm::mix(uv[0], uv[1], s), glm::mix(uv[3], uv[2], s), t);
            vertices_.push_back(vertex(p, color, q));
        }
    }
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) {
            // Vertices lie row by row, n + 1 to a row. With n = 3 and base 0, the cell at i = 1, j
            // = 1 has a = 5, b = 6, d = 9 and c = 10.
            const int a = base + j * (n + 1) + i, b = a + 1, d = a + (n + 1), c = d + 1;
            for (int k : {a, b, c, a, c, d}) indices_.push_back(k);
        }
}

void RenderContext::drawQuad(const Texture* texture, const std::array<Vec3, 4>& corners,
                             const std::array<Vec2, 4>& uvs, Color color) {
    // Returning before begin means an invisible quad does not break up the current batch.
    if (color.a <= 0.f) return;
    emitQuad(texture, {toPixels(corners[0]), toPixels(corners[1]), toPixels(corners[2]), toPixels(corners[3])}, uvs,
             color);
}

void RenderContext::drawSprite(const SpriteFrame& sprite, const Mat4& model, Color color, bool flipX, bool flipY) {
    if (color.a <= 0.f) return;
    // The rectangle is placed so that the pivot falls on the local origin: width 2 with pivot 0.25
    // spans -0.5 to 1.5, and flipX turns that into 0.5 to -1.5. The uvs stay with their corners,
    // which is what mirrors the picture.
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
    // Corners start at the bottom but v grows downwards, so the bottom corners take br.y and the
    // top ones tl.y.
    emitQuad(sprite.texture, {px(x0, y0), px(x1, y0), px(x1, y1), px(x0, y1)},
             {Vec2(tl.x, br.y), Vec2(br.x, br.y), Vec2(br.x, tl.y), Vec2(tl.x, tl.y)}, color);
}

void RenderContext::drawTriangles(const Texture* texture, std::span<const Vec3> positions, std::span<const Vec2> uvs,
                                  std::span<const Color> colors, std::span<const int> indices) {
    if (positions.empty()) return;
    scratch_.clear();
    const Color white = Color::white();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The last colour is repeated for vertices beyond the end of the list, so one entry tints
        // the whole mesh; an empty list means white. Vertices without a uv get (0, 0).
        const Color c = colors.empty() ? white : colors[std::min(i, colors.size() - 1)];
        scratch_.push_back(vertex(toPixels(positions[i]), c, i < uvs.size() ? uvs[i] : Vec2(0, 0)));
    }
    const std::vector<Vertex> verts = std::move(scratch_);
    drawPixelTriangles(texture, verts, indices);
    scratch_ = std::move(verts);
}

// Splits at the middle of the longest edge until the bounding box fits, keeping the winding of the
// original. A right triangle with legs of 400 pixels along the axes ends up as four pieces. The
// depth limit ends the recursion for huge triangles, at no more than 2^13 pieces.
void RenderContext::emitTriangle(const Vertex& a, const Vertex& b, const Vertex& c, int depth) {
    const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    if ((x1 - x0 <= kMaxTexturedSpan && y1 - y0 <= kMaxTexturedSpan) || depth > 12) {
        const int base = static_cast<int>(vertices_.size());
        vertices_.push_back(a);
        vertices_.push_back(b);
        vertices_.push_back(c);
        for (int k = 0; k < 3; ++k) indices_.push_back(base + k);
        return;
    }
    // Halve the longest edge; uv and colour are linear across a triangle, so the halves match.
    auto mid = [](const Vertex& p, const Vertex& q) {
        // The sum is made in int, so it cannot wrap, and the 1 rounds halves up: 255 and 254 give
        // 255.
        auto avg = [](std::uint8_t u, std::uint8_t v) { return static_cast<std::uint8_t>((u + v + 1) / 2); };
        return Vertex{(p.x + q.x) / 2, (p.y + q.y) / 2, avg(p.r, q.r), avg(p.g, q.g), avg(p.b, q.b), avg(p.a, q.a),
                      (p.u + q.u) / 2, (p.v + q.v) / 2};
    };
    auto len = [](const Vertex& p, const Vertex& q) { return std::hypot(p.x - q.x, p.y - q.y); };
    const float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (ab >= bc && ab >= ca) {
        const Vertex m = mid(a, b);
        emitTriangle(a, m, c, depth + 1);
        emitTriangle(m, b, c, depth + 1);
    } else if (bc >= ca) {
        const Vertex m = mid(b, c);
        emitTriangle(a, b, m, depth + 1);
        emitTriangle(a, m, c, depth + 1);
    } else {
        const Vertex m = mid(c, a);
        emitTriangle(a, b, m, depth + 1);
        emitTriangle(m, b, c, depth + 1);
    }
}

void RenderContext::drawPixelTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                       std::span<const int> indices) {
    if (vertices.empty()) return;
    const int n = static_cast<int>(vertices.size());
    begin(texture, n);
    const int base = static_cast<int>(vertices_.size());
    // Triangles within the size limit share these vertices by index; one that has to be cut
    // appends its own copies behind them.
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    auto triangle = [&](int i0, int i1, int i2) {
        if (i0 < 0 || i0 >= n || i1 < 0 || i1 >= n || i2 < 0 || i2 >= n) return;  // dropped, not drawn wrong
        const Vertex &a = vertices[static_cast<std::size_t>(i0)], &b = vertices[static_cast<std::size_t>(i1)],
                     &c = vertices[static_cast<std::size_t>(i2)];
        if (texture && (std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}) > kMaxTexturedSpan ||
                        std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}) > kMaxTexturedSpan)) {
            emitTriangle(a, b, c, 0);
            return;
        }
        for (int k : {i0, i1, i2}) indices_.push_back(base + k);
    };
    if (indices.empty()) {
        // Leftover vertices that do not fill a triangle are ignored, so 7 vertices draw two
        // triangles.
        for (int i = 0; i + 2 < n; i += 3) triangle(i, i + 1, i + 2);
    } else {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) triangle(indices[i], indices[i + 1], indices[i + 2]);
    }
}

void RenderContext::setClip(std::optional<Rect> screenRect) {
    // Waiting geometry was recorded under the old clip and has to go out before the renderer's
    // clip changes.
    flush();
    if (!screenRect) {
        renderer_.setClip(std::nullopt);
        return;
    }
    // Screen pixels from the bottom left to output pixels from the top left.
    const glm::ivec2 out = renderer_.outputSize();
    const int x0 = static_cast<int>(std::lround(screenRect->x));
    // The edges are rounded, not the width, so rectangles sharing an edge meet without a gap: x
    // 10.4 with width 5.2 covers 10 to 16.
    const int x1 = static_cast<int>(std::lround(screenRect->x + screenRect->width));
    // On an output 600 pixels high, y 100 with height 50 becomes rows 450 to 500.
    const int yTop = out.y - static_cast<int>(std::lround(screenRect->y + screenRect->height));
    const int yBottom = out.y - static_cast<int>(std::lround(screenRect->y));
    renderer_.setClip(PixelRect{x0, yTop, std::max(0, x1 - x0), std::max(0, yBottom - yTop)});
}

void RenderContext::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    // Vertices without indices are left when each triangle of a batch was dropped; nothing is sent
    // and no draw call is counted.
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    // The texture is bound only now, not when the geometry was added, so it must stay alive until
    // the flush.
    const TextureId id = textures_.bind(renderer_, batchTexture_);
    renderer_.drawGeometry(id, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
