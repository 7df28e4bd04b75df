#pragma once
// Sends UI pointer events (pointer_events.hpp) at step 3 of the frame, following the one
// pointer of InputState (the mouse, or the first finger). One per World.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

struct UiPointerEvent;

class UiEventSystem : public Service {
public:
    explicit UiEventSystem(World& world) : world_(world) {}

    /// The world's event system, made (and joined to the frame phases) on first use.
    static UiEventSystem& of(World& world);

    /// How far (screen pixels) the pointer must move from the press before a drag begins.
    float dragThreshold = 10.f;

    void pointerPhase() override;

    /// The element the pointer is over (for a touch only while it is down), or nullptr.
    [[nodiscard]] GameObject* hovered() const;
    /// The object that took the current press, or nullptr.
    [[nodiscard]] GameObject* pressed() const { return press_.get(); }
    /// Whether the current press has turned into a drag.
    [[nodiscard]] bool dragging() const { return dragging_; }

private:
    /// What the pointer is over: cast afresh only when it pressed, released or moved.
    GameObject* overAt(const InputState::Pointer& p);
    void updateHover(GameObject* over, const UiPointerEvent& e);
    void endPress(UiPointerEvent& e, GameObject* over, bool allowClick);

    World& world_;
    std::vector<Ref<GameObject>> hoverChain_;  // the hovered element and its ancestors, leaf first
    Ref<GameObject> press_;
    Ref<GameObject> drag_;
    bool pressing_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vec2 pressPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    // The last ray-cast: where, for which source, and what it found.
    Ref<GameObject> lastOver_;
    bool lastOverSet_ = false;
    bool castValid_ = false;
    bool castFromTouch_ = false;
    Vec2 castPosition_{0, 0};
};

}  // namespace engine
