#pragma once
// The one sorting interface every drawn thing shares: sprites, rigs, particle systems, world
// text and screen-space-camera canvases all derive from Drawable.
//
// How a frame is drawn (RenderService::render): cameras in order of depth; each camera takes
// the active, enabled drawables whose object layer is in its culling mask (and that accept it,
// see drawnBy) and sorts them by
//   1. sorting layer (index in sorting_layers::names(), back to front),
//   2. order in layer (lower first),
//   3. distance along the camera's view, farther first,
//   4. creation order (older first),
// then calls draw() on each in that order. draw() appends geometry to the RenderContext, which
// batches consecutive geometry of the same texture; nothing is drawn outside draw().
//
// To add a kind of drawn thing: derive from Drawable, implement bounds() (world space; used
// for hit testing and culling) and draw(), and register the type with `.base<Drawable>()` so
// that "sortingLayerName" and "sortingOrder" load from scene data.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/render/bounds.hpp"

namespace engine {

class Camera;
class RenderContext;
class TypeRegistry;

class Drawable : public Component {
public:
    Drawable() = default;
    Drawable(const Drawable&) = default;

    /// Name of the sorting layer ("Default" unless set).
    [[nodiscard]] const std::string& sortingLayerName() const;
    /// Sets the layer by name; an unknown name logs once and uses "Default".
    void setSortingLayerName(std::string_view name);
    /// Index of the sorting layer in sorting_layers::names() (0 = "Default").
    [[nodiscard]] int sortingLayerIndex() const { return sortingLayer_; }
    /// Sets the layer by index; out of range gives "Default".
    void setSortingLayerIndex(int index);
    /// Order within the sorting layer; higher is drawn later (on top).
    [[nodiscard]] int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    /// What the drawable covers in world space (an empty box at the object when nothing).
    [[nodiscard]] virtual Bounds bounds() const = 0;
    /// Appends this drawable's geometry for the camera being drawn.
    virtual void draw(RenderContext& context) = 0;
    /// Whether `camera` draws it, beyond its culling mask (a screen-space-camera canvas only
    /// answers yes to its own camera). Default: every camera.
    [[nodiscard]] virtual bool drawnBy(const Camera& camera) const;
    /// The point whose distance along the view sorts it at equal layer and order: its object's
    /// position, unless it stands elsewhere (a screen-space-camera canvas, at its plane distance).
    [[nodiscard]] virtual Vec3 sortingPosition() const;
    [[nodiscard]] bool receivesContacts() const final { return false; }

private:
    int sortingLayer_ = 0;
    int sortingOrder_ = 0;
};

/// Registers the abstract "Drawable" base with its sorting fields (derived types use .base<Drawable>()).
void registerDrawable(TypeRegistry& registry);

}  // namespace engine
