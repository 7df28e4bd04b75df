/*
 * Turns pointer events, a key hold and group state into a button's colour, scale and clicks. The
 * handlers only record flags; update reads them each frame and moves the tint and scale toward the
 * state they imply. A click goes through press, which checks again that the button may fire.
 * Disabling clears the flags and jumps to rest, because the fade depends on update.
 */
#include "engine/ui/button.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

// Moves each channel by at most step and stops at the target, so a fade can't overshoot or
// oscillate.
Color toward(Color from, Color to, float step) {
    auto move = [step](float a, float b) { return a < b ? std::min(b, a + step) : std::max(b, a - step); };
    return {move(from.r, to.r), move(from.g, to.g), move(from.b, to.b), move(from.a, to.a)};
}

}  // namespace

// Copies only the settings. The press flags, current tint and saved rest scale keep their
// defaults, so a copy starts unpressed.
Button::Button(const Button& o)
    : Component(o),
      interactable(o.interactable),
      onClick(o.onClick),
      targetGraphic(o.targetGraphic),
      tint(o.tint),
      normalColor(o.normalColor),
      highlightedColor(o.highlightedColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor),
      pressedScale(o.pressedScale),
      fadeDuration(o.fadeDuration) {}

// Starts at the colour of the current state, so a button that begins disabled doesn't fade in from
// white.
void Button::awake() {
    tint_ = targetTint();
    if (Graphic* g = graphic(); g && tint) g->setTint(tint_);
}

Graphic* Button::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

bool Button::isInteractable() const {
    if (!interactable) return false;
    // The walk begins at the button's own object, so a CanvasGroup beside it counts too; a
    // disabled group blocks nothing.
    for (const GameObject* g = gameObjectPtr(); g; g = g->parent())
        if (auto* group = g->getComponent<CanvasGroup>(); group && group->enabled() && !group->interactable) return false;
    return true;
}

// The order is the priority: disabled beats pressed, and pressed beats hover.
Color Button::targetTint() const {
    if (!isInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    if (mouseHover_) return highlightedColor;
    return normalColor;
}

void Button::applyScale(float k) {
    Transform& t = transform();
    // The rest scale is saved only on the first step away from rest; saving it on later steps
    // would take an already shrunk scale as rest and compound it.
    if (!scaled_) {
        restScale_ = t.localScale();
        scaled_ = true;
    }
    scaleK_ = k;
    t.setLocalScale(restScale_ * k);
}

void Button::settle() {
    if (scaled_) transform().setLocalScale(restScale_);
    scaled_ = false;
    scaleK_ = 1.f;
}

void Button::update() {
    const float dt = world().time().unscaledDeltaTime();
    // A fade time of zero or less gives rate 1, which completes either change in one update.
    const float rate = fadeDuration > 0 ? dt / fadeDuration : 1.f;
    const Color want = targetTint();
    if (tint_ != want) tint_ = toward(tint_, want, rate);
    if (tint)
        if (Graphic* g = graphic()) g->setTint(tint_);

    const float goal = isPressed() && isInteractable() ? pressedScale : 1.f;
    if (scaleK_ == goal) return;
    // With pressedScale 0.92, fadeDuration 0.08 and a 0.016 s frame, rate is 0.2 and the step
    // 0.016, so five frames reach the goal.
    const float step = std::abs(1.f - pressedScale) * rate;
    const float k = scaleK_ < goal ? std::min(goal, scaleK_ + step) : std::max(goal, scaleK_ - step);
    // Back at rest, settle restores the saved scale exactly and lets the next press save a fresh
    // one.
    if (k == 1.f) {
        settle();
    } else {
        applyScale(k);
    }
}

void Button::onDisable() {
    down_ = inside_ = mouseHover_ = keyHeld_ = false;
    settle();
    tint_ = targetTint();
    if (Graphic* g = graphic(); g && tint) g->setTint(tint_);
}

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

void Button::onUiPointerDown(const UiPointerEvent&) {
    if (!isInteractable()) return;
    down_ = true;
    inside_ = true;
}

void Button::onUiPointerUp(const UiPointerEvent&) { down_ = false; }

void Button::onUiPointerClick(const UiPointerEvent&) { press(); }

void Button::onUiPointerEnter(const UiPointerEvent& e) {
    inside_ = true;
    // A touch leaves no pointer hovering, so only other pointers set the highlight.
    mouseHover_ = !e.fromTouch;
}

void Button::onUiPointerExit(const UiPointerEvent&) { inside_ = mouseHover_ = false; }

void registerButton(TypeRegistry& registry) {
    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("tint", &Button::tint)
        .field("normalColor", &Button::normalColor)
        .field("highlightedColor", &Button::highlightedColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("pressedScale", &Button::pressedScale)
        .field("fadeDuration", &Button::fadeDuration)
        .op("Press", &Button::press);
}

}  // namespace engine
