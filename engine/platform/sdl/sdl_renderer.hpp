#pragma once
// Renderer over an SDL_Renderer: the window's GPU or software renderer.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/renderer.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Color;

namespace engine {

class SdlRenderer : public Renderer {
public:
    /// Takes ownership of `renderer` (and of `ownedSurface`, freed after it, if given).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* ownedSurface = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    [[nodiscard]] std::string name() const override;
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
    void present() override;
    [[nodiscard]] glm::ivec2 outputSize() const override;

    /// True when textures are uploaded premultiplied (GPU renderers); false on the software one.
    [[nodiscard]] bool premultipliedAlpha() const { return premultiplied_; }

protected:
    /// Draws into an owned w*h target texture from now on (replacing an earlier one).
    bool useOffscreenTarget(int w, int h);

private:
    struct Texture {
        SDL_Texture* handle = nullptr;
        int w = 0, h = 0;
    };
    void applyViewportAndClip();
    bool upload(const Texture& t, const std::uint8_t* rgba);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* ownedSurface_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unordered_map<TextureId, Texture> textures_;
    TextureId nextId_ = 1;
    std::optional<PixelRect> viewport_;
    std::optional<PixelRect> clip_;
    bool drawingDisabled_ = false;  // empty viewport or clip: SDL would treat those as "no clip"
    bool premultiplied_ = false;
    bool reportedDrawError_ = false;
    std::vector<std::uint32_t> uploadScratch_;
    std::vector<SDL_Color> colorScratch_;
};

}  // namespace engine
