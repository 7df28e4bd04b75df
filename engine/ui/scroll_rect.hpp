#pragma once
// A scroll view: its content (a RectTransform, usually larger than the view) follows drags
// inside the viewport, coasts with inertia after the release and, with elastic edges, can be
// pulled past its ends and springs back. Put a RectMask on the viewport to clip the content.
// Moves run on real time, as UI feedback does. Scroll positions are the content's
// anchoredPosition; the normalized position is 0 at the left/bottom end and 1 at the right/top.
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    /// The visible area; the ScrollRect's own rect when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the content takes to spring back from beyond an edge (about).
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the speed kept after one second of coasting.
    float decelerationRate = 0.135f;
    /// Fired whenever the content moves (dragged, coasting or springing back).
    ActionList onValueChanged;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& o);

    void onDisable() override;
    void lateUpdate() override;

    /// Content speed in canvas units per second.
    [[nodiscard]] Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    /// Stops coasting at once.
    void stopMovement() { velocity_ = {0, 0}; }

    [[nodiscard]] Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 v);
    [[nodiscard]] float horizontalNormalizedPosition() { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float v) { setNormalizedAxis(v, 0); }
    [[nodiscard]] float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v) { setNormalizedAxis(v, 1); }

    void onUiInitializePotentialDrag(const UiPointerEvent& e) override;
    void onUiBeginDrag(const UiPointerEvent& e) override;
    void onUiDrag(const UiPointerEvent& e) override;
    void onUiEndDrag(const UiPointerEvent& e) override;

private:
    struct Box {
        Vec2 min{0, 0}, max{0, 0};
    };
    RectTransform* view() const;
    bool contentBounds(Box& content, Box& view);
    Vec2 offsetFor(Vec2 delta);
    void setContentPosition(Vec2 p);
    void setNormalizedAxis(float value, int axis);

    Vec2 velocity_{0, 0};
    bool dragging_ = false;
    Vec2 pointerStart_{0, 0};
    Vec2 contentStart_{0, 0};
    Vec2 previousPosition_{0, 0};
    bool havePrevious_ = false;
};

void registerScrollRect(TypeRegistry& registry);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ScrollRect::MovementType, {"Unrestricted", engine::ScrollRect::MovementType::Unrestricted},
                  {"Elastic", engine::ScrollRect::MovementType::Elastic},
                  {"Clamped", engine::ScrollRect::MovementType::Clamped});
