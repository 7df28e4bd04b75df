#pragma once
// Graphic: the base of everything a canvas draws (Image, Text). A graphic fills its
// RectTransform's rect; the canvas asks it for a mesh of quads in local units each time it
// draws, places them by the object's transform and maps them to the screen.
#include <array>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Canvas;
class RectTransform;
class Texture;
class TypeRegistry;

/// One quad of a UI mesh: corners bottom-left, bottom-right, top-right, top-left in local
/// units; texture coordinates with v = 0 at the top of the texture.
struct UiQuad {
    std::array<Vec2, 4> pos;
    std::array<Vec2, 4> uv;
    Color color = Color::white();
};

/// What a graphic draws: quads on one texture (nullptr = plain colour).
struct UiMesh {
    const Texture* texture = nullptr;
    std::vector<UiQuad> quads;
    /// Round the mesh's placement to whole output pixels when it is not turned (crisp text).
    bool pixelSnap = false;

    void clear();
    /// Adds a quad over `r` (local units) showing the texture from uvTopLeft to uvBottomRight.
    void addRect(const Rect& r, Vec2 uvTopLeft, Vec2 uvBottomRight, Color color);
};

class Graphic : public Component {
public:
    /// Multiplies the graphic's pixels, alpha included.
    Color color = Color::white();
    /// Whether the UI ray-cast hits it (and so whether it takes pointer events).
    bool raycastTarget = true;

    Graphic() = default;
    Graphic(const Graphic& o) : Component(o), color(o.color), raycastTarget(o.raycastTarget) {}

    /// Adds a RectTransform to the object when it has none.
    void awake() override;
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// The object's RectTransform (added when missing).
    [[nodiscard]] RectTransform& rectTransform() const;
    /// The root canvas it is drawn on, or nullptr.
    [[nodiscard]] Canvas* canvas() const;

    /// A colour multiplied in while drawing, on top of `color` (buttons' state tints), so tweens
    /// of `color` and state tints never fight.
    [[nodiscard]] Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }

    /// Fills `mesh` (cleared by the caller) with what to draw, in local units.
    virtual void buildMesh(UiMesh& mesh) = 0;

private:
    Color tint_ = Color::white();
};

void registerGraphic(TypeRegistry& registry);

}  // namespace engine
