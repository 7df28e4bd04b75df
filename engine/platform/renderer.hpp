#pragma once
// The drawing interface every backend implements: textured triangles in pixels, nothing more.
// Sprites, text and UI are built on top of this by engine/render and engine/ui.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// Handle of a texture owned by a Renderer. 0 is the built-in 1x1 white texture.
using TextureId = std::uint32_t;
inline constexpr TextureId kWhiteTexture = 0;

/// An 8-bit-per-channel colour with straight (not premultiplied) alpha.
struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

/// A rectangle in output pixels, top-left origin.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// One vertex of drawn geometry. Positions are pixels relative to the current viewport's
/// top-left corner (y down); the colour multiplies the texture; u, v are 0..1.
struct Vertex {
    float x = 0, y = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};
static_assert(std::is_standard_layout_v<Vertex>);

/// Why vertices and indices (null = every 3 vertices) do not make whole triangles, or nullptr
/// when they do; every backend refuses such a draw with this reason.
[[nodiscard]] inline const char* triangleListProblem(int vertexCount, const int* indices, int indexCount) {
    if (!indices) return vertexCount % 3 != 0 ? "vertex count is not a multiple of 3" : nullptr;
    if (indexCount < 3 || indexCount % 3 != 0) return "index count is not a multiple of 3";
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] < 0 || indices[i] >= vertexCount) return "index out of range";
    return nullptr;
}

class Renderer {
public:
    virtual ~Renderer() = default;

    /// Short name of the backend in use ("software", "opengl", ...), for logs.
    [[nodiscard]] virtual std::string name() const = 0;

    /// Creates a texture from w*h straight-alpha RGBA pixels (nullptr = transparent). 0 on failure.
    [[nodiscard]] virtual TextureId createTexture(int w, int h, const std::uint8_t* rgba, bool linearFilter) = 0;
    /// Replaces all pixels of a texture (w*h RGBA, same size as created). False if id is unknown.
    virtual bool updateTexture(TextureId id, const std::uint8_t* rgba) = 0;
    /// Frees a texture; unknown ids and the white texture are ignored.
    virtual void destroyTexture(TextureId id) = 0;
    /// Size of a texture in pixels, or (0, 0) if the id is unknown.
    [[nodiscard]] virtual glm::ivec2 textureSize(TextureId id) const = 0;
    /// Number of live textures created by the caller (the white texture not counted).
    [[nodiscard]] virtual std::size_t textureCount() const = 0;

    /// Starts a frame: viewport and clip back to the whole output.
    virtual void beginFrame() = 0;
    /// Fills the whole output, or only `area` (output pixels), with `color` (no blending).
    virtual void clear(Rgba8 color, std::optional<PixelRect> area = std::nullopt) = 0;
    /// Sets the drawing area in output pixels; nullopt = the whole output.
    virtual void setViewport(std::optional<PixelRect> viewport) = 0;
    /// Restricts drawing to a rectangle in output pixels; nullopt = no clip.
    virtual void setClip(std::optional<PixelRect> clip) = 0;
    /// Draws triangles with alpha blending. indices may be null (then every 3 vertices form one).
    virtual void drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                              int indexCount) = 0;
    /// Reads back the whole output as RGBA (top row first). Call before present().
    virtual bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) = 0;
    /// Shows the frame (a no-op without a window).
    virtual void present() = 0;
    /// Size of the output in pixels (the drawable size, not the window's logical size).
    [[nodiscard]] virtual glm::ivec2 outputSize() const = 0;
};

}  // namespace engine
