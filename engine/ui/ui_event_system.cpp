#include "engine/ui/ui_event_system.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/pointer_events.hpp"
#include "engine/ui/ui_raycast.hpp"

namespace engine {
namespace {

template <typename H>
bool hasHandler(const GameObject& g) {
    for (const auto& c : g.components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// Calls `fn` on every enabled component of `g` that implements H (over a snapshot, since a
// handler may add or remove components).
template <typename H, typename F>
void send(GameObject* g, F&& fn) {
    if (!g || !g->activeInHierarchy()) return;
    const std::vector<std::shared_ptr<Component>> snapshot = g->components();
    for (const auto& c : snapshot)
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) fn(*h);
}

// The element itself or its nearest ancestor that handles H.
template <typename H>
GameObject* handlerOf(GameObject* g) {
    for (; g; g = g->parent())
        if (hasHandler<H>(*g)) return g;
    return nullptr;
}

}  // namespace

UiEventSystem& UiEventSystem::of(World& world) {
    if (auto* s = world.service<UiEventSystem>()) return *s;
    return *world.setService<UiEventSystem>(std::make_shared<UiEventSystem>(world));
}

GameObject* UiEventSystem::hovered() const { return hoverChain_.empty() ? nullptr : hoverChain_.front().get(); }

void UiEventSystem::updateHover(GameObject* over, const UiPointerEvent& e) {
    std::vector<Ref<GameObject>> chain;
    for (GameObject* g = over; g; g = g->parent()) chain.emplace_back(g);
    auto contains = [](const std::vector<Ref<GameObject>>& list, GameObject* g) {
        return std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.get() == g; });
    };
    const std::vector<Ref<GameObject>> old = std::move(hoverChain_);
    hoverChain_ = chain;
    for (const auto& r : old)
        if (GameObject* g = r.get(); g && !contains(chain, g))
            send<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.onUiPointerExit(e); });
    for (const auto& r : chain)
        if (GameObject* g = r.get(); g && !contains(old, g))
            send<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.onUiPointerEnter(e); });
}

void UiEventSystem::endPress(UiPointerEvent& e, GameObject* over, bool allowClick) {
    GameObject* press = press_.get();
    send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.onUiPointerUp(e); });
    // A click needs the release over something whose click handler took the press.
    if (allowClick && press && eligibleForClick_ && handlerOf<IPointerClickHandler>(over) == press)
        send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.onUiPointerClick(e); });
    if (dragging_) send<IEndDragHandler>(drag_.get(), [&](IEndDragHandler& h) { h.onUiEndDrag(e); });
    press_ = nullptr;
    drag_ = nullptr;
    pressing_ = dragging_ = eligibleForClick_ = false;
}

GameObject* UiEventSystem::overAt(const InputState::Pointer& p) {
    // A pointer that did nothing and stayed put is over what it was over: the ray-cast runs for
    // presses, releases and moves only (and when what it was over has gone or gone inactive).
    GameObject* last = lastOver_.get();
    const bool lastGone = lastOverSet_ && (!last || !last->activeInHierarchy());
    if (castValid_ && !p.down && !p.up && p.position == castPosition_ && p.fromTouch == castFromTouch_ && !lastGone)
        return last;
    GameObject* over = UiRaycast::topmost(world_, p.position);
    castValid_ = true;
    castPosition_ = p.position;
    castFromTouch_ = p.fromTouch;
    lastOver_ = over;
    lastOverSet_ = over != nullptr;
    return over;
}

void UiEventSystem::pointerPhase() {
    const InputState* input = world_.service<InputState>();
    if (!input) return;
    const InputState::Pointer p = input->pointer();

    UiPointerEvent e;
    e.position = p.position;
    e.fromTouch = p.fromTouch;
    e.pressPosition = pressPosition_;
    e.delta = pressing_ ? p.position - lastPosition_ : Vec2(0, 0);
    e.dragging = dragging_;
    e.pressed = press_.get();

    if (!p.valid || p.canceled) {
        castValid_ = false;
        if (pressing_) endPress(e, nullptr, false);
        updateHover(nullptr, e);
        return;
    }
    GameObject* over = overAt(p);
    e.over = over;

    if (p.down) {
        if (pressing_) endPress(e, over, false);  // its release never came
        updateHover(over, e);
        pressing_ = eligibleForClick_ = true;
        dragging_ = false;
        pressPosition_ = lastPosition_ = p.position;
        e.pressPosition = p.position;
        GameObject* down = handlerOf<IPointerDownHandler>(over);
        press_ = down ? down : handlerOf<IPointerClickHandler>(over);
        e.pressed = press_.get();
        send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.onUiPointerDown(e); });
        drag_ = handlerOf<IDragHandler>(over);
        send<IInitializePotentialDragHandler>(drag_.get(),
                                              [&](IInitializePotentialDragHandler& h) { h.onUiInitializePotentialDrag(e); });
        return;
    }

    if (pressing_ && p.up) {
        endPress(e, over, true);
        updateHover(p.fromTouch ? nullptr : over, e);
        lastPosition_ = p.position;
        return;
    }

    if (pressing_ && p.held) {
        updateHover(over, e);
        if (drag_ && !dragging_ && glm::distance(p.position, pressPosition_) >= dragThreshold) {
            dragging_ = true;
            e.dragging = true;
            send<IBeginDragHandler>(drag_.get(), [&](IBeginDragHandler& h) { h.onUiBeginDrag(e); });
            // Dragging something else than what was pressed (a list under a button) ends the press.
            if (press_.get() != drag_.get()) {
                send<IPointerUpHandler>(press_.get(), [&](IPointerUpHandler& h) { h.onUiPointerUp(e); });
                press_ = nullptr;
                eligibleForClick_ = false;
                e.pressed = nullptr;
            }
        }
        if (dragging_ && p.position != lastPosition_)
            send<IDragHandler>(drag_.get(), [&](IDragHandler& h) { h.onUiDrag(e); });
        lastPosition_ = p.position;
        return;
    }

    if (pressing_) endPress(e, over, false);  // the pointer changed under the press
    // No press: the mouse hovers; a touch that is not down is over nothing.
    updateHover(p.fromTouch ? nullptr : over, e);
}

}  // namespace engine
