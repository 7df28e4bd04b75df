#pragma once
// What Drawable::draw, overlay drawers and immediate passes draw into. Geometry is given in
// world units (in screen passes: screen pixels, bottom-left origin, y up), projected to output
// pixels here, and batched: consecutive geometry on the same texture goes to the renderer in
// one call.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/platform/renderer.hpp"

namespace engine {

class Camera;
class Texture;
class TextureCache;
struct SpriteFrame;

class RenderContext {
public:
    /// A context drawing for `camera` (nullptr = a screen pass) into `viewport` (output pixels, top-left).
    RenderContext(Renderer& renderer, TextureCache& textures, const Camera* camera, PixelRect viewport,
                  const Mat4& worldToPixels);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    /// The camera being drawn, or nullptr in screen passes (overlay canvases, immediate passes).
    [[nodiscard]] const Camera* camera() const { return camera_; }
    /// The area drawn into, in output pixels from the top left.
    [[nodiscard]] PixelRect viewport() const { return viewport_; }
    /// World (screen pass: screen pixel) point to pixels of the viewport, y down.
    [[nodiscard]] Vec2 toPixels(Vec3 p) const;
    [[nodiscard]] const Mat4& worldToPixels() const { return worldToPixels_; }
    [[nodiscard]] TextureCache& textures() { return textures_; }

    /// One quad: corners bottom-left, bottom-right, top-right, top-left; a uv for each
    /// (v = 0 at the top of the texture). texture nullptr = plain colour.
    void drawQuad(const Texture* texture, const std::array<Vec3, 4>& corners, const std::array<Vec2, 4>& uvs,
                  Color color);
    /// A sprite region placed by `model` (its local units are world units), optionally mirrored
    /// about its pivot.
    void drawSprite(const SpriteFrame& sprite, const Mat4& model, Color color, bool flipX = false,
                    bool flipY = false);
    /// Triangles in world units (rigs, particles). colors may hold one colour for all vertices.
    void drawTriangles(const Texture* texture, std::span<const Vec3> positions, std::span<const Vec2> uvs,
                       std::span<const Color> colors, std::span<const int> indices);
    /// Triangles already in viewport pixels (y down).
    void drawPixelTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
    /// Restricts what follows to a rectangle in screen pixels (bottom-left origin); nullopt lifts it.
    void setClip(std::optional<Rect> screenRect);
    /// Sends the pending batch to the renderer (done by itself on texture change and at the end).
    void flush();

    /// Counts of renderer calls and quads so far (benchmarks, tests).
    [[nodiscard]] int drawCalls() const { return drawCalls_; }

private:
    void begin(const Texture* texture, int vertices);
    void emitTriangle(const Vertex& a, const Vertex& b, const Vertex& c, int depth);
    void emitQuad(const Texture* texture, const std::array<Vec2, 4>& pixels, const std::array<Vec2, 4>& uvs,
                  Color color);
    static Vertex vertex(Vec2 px, Color c, Vec2 uv);

    Renderer& renderer_;
    TextureCache& textures_;
    const Camera* camera_;
    PixelRect viewport_;
    Mat4 worldToPixels_;
    const Texture* batchTexture_ = nullptr;
    bool batchOpen_ = false;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vertex> scratch_;
    int drawCalls_ = 0;
};

}  // namespace engine
