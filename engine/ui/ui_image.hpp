#pragma once
// UiImage ("Image" in scene data; engine::Image is the pixel buffer of engine/assets): a UI picture: an atlas sprite (or plain colour without one) stretched over the element's
// rect, optionally keeping the sprite's aspect, nine-sliced (corners kept at their size) or
// filled along an axis (status bars).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

struct SpriteFrame;
class Texture;

class UiImage : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    /// Atlas name ("ui/panel"); "" draws a plain rectangle of `color`.
    std::string sprite;
    Type type = Type::Simple;
    /// Simple images: fit the sprite's aspect inside the rect (placed by the pivot).
    bool preserveAspect = false;
    /// Filled images: how much shows, 0..1.
    float fillAmount = 1.f;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Filled images: 0 fills from the left (or bottom), 1 from the right (or top).
    int fillOrigin = 0;
    /// Sliced images: the border kept unstretched, in the sprite's pixels at 100 per unit;
    /// drawn at that many canvas units (less when the rect is too small for two borders).
    float sliceBorder = 0.f;

    UiImage() = default;
    UiImage(const UiImage& o);
    ~UiImage() override;

    /// Shows a run-time texture instead of the atlas sprite (nullptr goes back to `sprite`).
    void setTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.f, Vec2 pivot = {0.5f, 0.5f});
    /// The run-time texture shown, or nullptr.
    [[nodiscard]] const Texture* texture() const { return texture_.get(); }

    /// Sizes the rect to the sprite's own size (100 canvas units per world unit of the sprite).
    void setNativeSize();
    /// The sprite's frame, or nullptr when there is no sprite (or no render service).
    [[nodiscard]] const SpriteFrame* frame() const;

    void buildMesh(UiMesh& mesh) override;

private:
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<SpriteFrame> textureFrame_;
    mutable const SpriteFrame* cached_ = nullptr;
    mutable std::string cachedName_;
    mutable std::uint64_t cachedGeneration_ = 0;
};

void registerImage(TypeRegistry& registry);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::UiImage::Type, {"Simple", engine::UiImage::Type::Simple}, {"Sliced", engine::UiImage::Type::Sliced},
                  {"Filled", engine::UiImage::Type::Filled});
ENGINE_ENUM_NAMES(engine::UiImage::FillMethod, {"Horizontal", engine::UiImage::FillMethod::Horizontal},
                  {"Vertical", engine::UiImage::FillMethod::Vertical});
