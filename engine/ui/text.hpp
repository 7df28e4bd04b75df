#pragma once
// UI text: a string drawn with the packaged font inside the element's rect, aligned to one of
// nine anchors, wrapped at the rect's width (or not), optionally sized to fit (best fit).
// Rasterised at the canvas's scale so it stays crisp on any screen; cached per string and size.
//
// TextDisplay is what both text components share (Text here, WorldText in the world), for code
// that shows a number on "whichever text component the object has".
#include <memory>
#include <string>

#include "engine/core/registry.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

struct TextTexture;
struct TextStyle;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A component that shows a string.
class TextDisplay {
public:
    virtual ~TextDisplay() = default;
    /// The string shown.
    [[nodiscard]] virtual const std::string& text() const = 0;
    virtual void setText(std::string text) = 0;
};

class Text : public Graphic, public TextDisplay {
public:
    /// Font by name (see TextRenderCache::fontPath).
    std::string font = "Quicksand-Bold";
    /// In canvas units (pixels at the reference resolution).
    int fontSize = 48;
    /// Where the block of lines sits in the rect; lines align to the anchor's side.
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Breaks lines at the rect's width; off, lines only break at "\n" and may overflow.
    bool wrap = true;
    /// Picks the largest size from minSize to maxSize that fits the rect (fontSize is ignored).
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 48;

    Text() = default;
    Text(const Text&) = default;

    [[nodiscard]] const std::string& text() const override { return text_; }
    void setText(std::string text) override { text_ = std::move(text); }

    /// The size drawn now (fontSize, or the best fit).
    [[nodiscard]] int shownFontSize();
    /// How many lines the text takes in the current rect.
    [[nodiscard]] int lineCount();
    /// The size of the drawn text in canvas units.
    [[nodiscard]] Vec2 shownSize();

    void buildMesh(UiMesh& mesh) override;

private:
    float rasterScale() const;
    TextStyle style(int canvasSize) const;
    const TextTexture* current();

    std::string text_;
    std::shared_ptr<const TextTexture> shown_;
    std::string fitKey_;
    int fitSize_ = 0;
};

void registerText(TypeRegistry& registry);

/// The column (0 left, 1 centre, 2 right) and row (0 upper, 1 middle, 2 lower) of an anchor.
inline int anchorColumn(TextAnchor a) { return static_cast<int>(a) % 3; }
inline int anchorRow(TextAnchor a) { return static_cast<int>(a) / 3; }

}  // namespace engine

ENGINE_ENUM_NAMES(engine::TextAnchor, {"UpperLeft", engine::TextAnchor::UpperLeft},
                  {"UpperCenter", engine::TextAnchor::UpperCenter}, {"UpperRight", engine::TextAnchor::UpperRight},
                  {"MiddleLeft", engine::TextAnchor::MiddleLeft}, {"MiddleCenter", engine::TextAnchor::MiddleCenter},
                  {"MiddleRight", engine::TextAnchor::MiddleRight}, {"LowerLeft", engine::TextAnchor::LowerLeft},
                  {"LowerCenter", engine::TextAnchor::LowerCenter}, {"LowerRight", engine::TextAnchor::LowerRight});
