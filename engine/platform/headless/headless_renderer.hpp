#pragma once
// Draws into memory with our own CPU rasteriser: no window, no video driver, and the same bytes
// on every run and any number of threads. Used by tests, --headless runs and QA scripts.
#include <memory>
#include <unordered_map>

#include "engine/platform/renderer.hpp"

namespace engine {

namespace soft {
class Raster;
struct Image;
}  // namespace soft

class HeadlessRenderer : public Renderer {
public:
    /// An output of w*h pixels, cleared to opaque black. Throws std::runtime_error on failure.
    /// threads: 0 = a few as the machine allows, 1 = draw on the calling thread only.
    explicit HeadlessRenderer(int w = 1920, int h = 1080, int threads = 0);
    ~HeadlessRenderer() override;
    HeadlessRenderer(const HeadlessRenderer&) = delete;
    HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

    /// Changes the output size (textures are kept; the new output starts black).
    bool resize(int w, int h);

    [[nodiscard]] std::string name() const override { return "software"; }
    [[nodiscard]] TextureId createTexture(int w, int h, const std::uint8_t* rgba, bool linearFilter) override;
    bool updateTexture(TextureId id, const std::uint8_t* rgba) override;
    void destroyTexture(TextureId id) override;
    [[nodiscard]] glm::ivec2 textureSize(TextureId id) const override;
    [[nodiscard]] std::size_t textureCount() const override { return textures_.size(); }
    void beginFrame() override;
    void clear(Rgba8 color, std::optional<PixelRect> area = std::nullopt) override;
    void setViewport(std::optional<PixelRect> viewport) override;
    void setClip(std::optional<PixelRect> clip) override;
    void drawGeometry(TextureId texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount) override;
    bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override;
    /// Draws what was recorded since the last readPixels or present.
    void present() override;
    [[nodiscard]] glm::ivec2 outputSize() const override;

    /// Threads the frame is drawn on (bands of rows, the same bytes on any count).
    [[nodiscard]] int threads() const;

private:
    std::unique_ptr<soft::Raster> raster_;
    std::unordered_map<TextureId, std::unique_ptr<soft::Image>> textures_;
    TextureId nextId_ = 1;
    std::optional<PixelRect> viewport_;
    std::optional<PixelRect> clip_;
    bool reportedDrawError_ = false;
};

}  // namespace engine
