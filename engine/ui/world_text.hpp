#pragma once
// Text in the world, drawn among the sprites with a sorting layer and order (a TextMesh): its
// size follows the object's transform, fontSize pixels being fontSize / 100 world units high
// at characterSize 1.
#include <memory>
#include <string>

#include "engine/render/drawable.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class WorldText : public Drawable, public TextDisplay {
public:
    std::string font = "Quicksand-Bold";
    /// Pixels at the reference resolution (100 per world unit).
    int fontSize = 48;
    /// Scales the whole text (a size of 1 keeps 100 pixels per world unit).
    float characterSize = 1.f;
    /// Which point of the text sits at the object's origin; lines align to the anchor's side.
    TextAnchor anchor = TextAnchor::MiddleCenter;
    /// Wrap width in world units (before the transform); 0 breaks only at "\n".
    float wrapWidth = 0.f;
    Color color = Color::white();

    WorldText() = default;
    WorldText(const WorldText&) = default;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    [[nodiscard]] const std::string& text() const override { return text_; }
    void setText(std::string text) override { text_ = std::move(text); }
    /// How many lines the text takes.
    [[nodiscard]] int lineCount();

    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;

private:
    const TextTexture* current() const;
    /// Local corners of the text (bottom-left, top-right) before the transform.
    bool localBox(Vec2& lo, Vec2& hi) const;

    std::string text_;
    mutable std::shared_ptr<const TextTexture> shown_;
};

void registerWorldText(TypeRegistry& registry);

}  // namespace engine
