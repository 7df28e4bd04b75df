#pragma once
// Draws one sprite of the atlas (by name) or a run-time texture, placed by its object's full
// 3D transform: a turn of 90 degrees about y shows it edge-on, 180 degrees mirrors it.
#include <memory>
#include <string>

#include "engine/base/math.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

class SpriteRenderer : public Drawable {
public:
    /// Atlas name, "<area>/<name>" (e.g. "pet/body"); "" draws nothing. An unknown name draws
    /// the magenta "__missing" region and logs once.
    std::string sprite;
    /// Multiplies the sprite's pixels (alpha included).
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& o);
    ~SpriteRenderer() override;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// Draws a run-time texture instead of an atlas sprite (nullptr goes back to `sprite`).
    void setTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.f, Vec2 pivot = {0.5f, 0.5f});
    /// Size of the sprite in world units before the transform (0, 0 when there is none).
    [[nodiscard]] Vec2 spriteSize() const;
    /// The frame drawn now, or nullptr when nothing is (no sprite set, or no render service).
    [[nodiscard]] const SpriteFrame* frame() const;

    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;

private:
    const SpriteFrame* resolve(TextureCache& cache) const;

    std::shared_ptr<Texture> texture_;
    std::unique_ptr<SpriteFrame> textureFrame_;
    mutable const SpriteFrame* cached_ = nullptr;
    mutable std::string cachedName_;
    mutable const TextureCache* cachedIn_ = nullptr;
    mutable std::uint64_t cachedGeneration_ = 0;
};

void registerSpriteRenderer(TypeRegistry& registry);

}  // namespace engine
