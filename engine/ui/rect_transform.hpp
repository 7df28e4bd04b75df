#pragma once
// The layout rectangle of a UI element. It sits beside the object's Transform and drives the
// Transform's local x and y: anchoredPosition is the pivot's offset from the anchor reference
// point (the point of the anchor rectangle at the pivot's fraction) in the parent's rect.
//
// How it shares the Transform with tweens and code: the Transform's local position stays the
// truth. The RectTransform remembers the anchor reference point it last placed the element
// against; anchoredPosition reads as localPosition minus that point, so a tween of the
// Transform moves anchoredPosition with it. When the parent's rect, the anchors or the pivot
// change, the element is moved by the change of the reference point, keeping anchoredPosition.
// Local z, rotation and scale are never touched (except on a root canvas, which the Canvas
// places).
//
// Units: a screen-space canvas's world units are screen pixels, so world corners of a UI
// element are in pixels of its canvas's screen area (bottom-left origin, y up).
#include <array>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Canvas;
class GameObject;
class TypeRegistry;

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// The object's RectTransform, or nullptr.
    static RectTransform* of(const GameObject& g);
    /// The object's RectTransform, added when it has none.
    static RectTransform& require(GameObject& g);

    [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 v);
    [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 v);
    /// Pivot as a fraction of the rect from its bottom left; the element's origin.
    [[nodiscard]] Vec2 pivot() const { return pivot_; }
    /// Changing the pivot keeps anchoredPosition (the rect moves around the new pivot).
    void setPivot(Vec2 v);
    /// The pivot's offset from the anchor reference point, in parent units.
    [[nodiscard]] Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 v);
    /// Size beyond the anchor rectangle (the size itself when both anchors are equal).
    [[nodiscard]] Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v);
    /// Lower-left corner's offset from the lower-left anchor.
    [[nodiscard]] Vec2 offsetMin() const;
    void setOffsetMin(Vec2 v);
    /// Upper-right corner's offset from the upper-right anchor.
    [[nodiscard]] Vec2 offsetMax() const;
    void setOffsetMax(Vec2 v);
    /// Sets the size along one axis, keeping the anchors (sizeDelta changes).
    void setSizeWithCurrentAnchors(Axis axis, float size);

    /// The rectangle in local units, relative to the pivot (x, y of the lower-left corner).
    [[nodiscard]] Rect rect() const;
    /// World corners in Unity's order: bottom-left, top-left, top-right, bottom-right.
    [[nodiscard]] std::array<Vec3, 4> worldCorners();
    /// The corners' bounding box in canvas pixels (x, y only).
    [[nodiscard]] Rect worldRect();

    /// Whether a point of the screen (pixels, bottom-left origin) lies on the rect. Works in 2D:
    /// an element scaled to 0 in z is still hit; one scaled to 0 in x or y is not.
    [[nodiscard]] bool containsScreenPoint(Vec2 screenPx);
    /// A screen point in this rect's local units (origin at the pivot). False when the
    /// element is edge-on or not under a canvas.
    bool screenPointToLocal(Vec2 screenPx, Vec2& local);
    /// A canvas point (world units of the canvas) in local units; false when edge-on.
    bool canvasPointToLocal(Vec2 canvasPoint, Vec2& local);
    /// Whether a point in canvas units lies on the rect (2D, as containsScreenPoint).
    [[nodiscard]] bool containsCanvasPoint(Vec2 canvasPoint);

    /// The outermost canvas above (or on) this element, or nullptr.
    [[nodiscard]] Canvas* rootCanvas() const;

    /// Places this element (and first its parents) against the current parent rect. Called by
    /// the UI before it draws or hit-tests; setters call it themselves.
    void refreshLayout();

private:
    friend class Canvas;
    [[nodiscard]] Rect parentRect() const;
    [[nodiscard]] Vec2 anchorReference() const;
    void placeSelf();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.f, 100.f};
    Vec2 pendingAnchored_{0.f, 0.f};  // until first placed
    Vec2 placedReference_{0.f, 0.f};  // the anchor reference the local position is relative to
    bool placed_ = false;
    bool anchoredSet_ = false;  // anchoredPosition was given before the first placement
};

void registerRectTransform(TypeRegistry& registry);

}  // namespace engine
