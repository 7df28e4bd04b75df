/*
 * Handles presses on buttons in the world. ButtonWorld answers a press with sound, animation and a
 * sprite change, then fires onTouched from a timed sequence; a SpineSkeleton press also shuts a
 * gate shared by all ButtonWorld objects until its sequence reopens it or the button goes away.
 * Its start must run before the first press, because it records the scale and sprite to return to.
 * TouchButtonExtend reports the beginning, holding and end of a press from two sources, each with
 * its own flag.
 */
#include "game/interaction/world_buttons.hpp"

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/interaction/ui_pointer.hpp"

// True while presses are accepted. A ScaleAnimation press leaves it true, so such buttons do not
// block others.
bool ButtonWorld::corrutineFinished = true;

// closedGate_ is not copied: a copy made during a press does not take over the duty to reopen the
// gate.
ButtonWorld::ButtonWorld(const ButtonWorld& o)
    : Behaviour(o),
      type(o.type),
      scale(o.scale),
      time(o.time),
      pressedSprite(o.pressedSprite),
      onTouched(o.onTouched),
      originalScale(o.originalScale),
      spriteRenderer(o.spriteRenderer),
      normalSprite(o.normalSprite),
      Audio(o.Audio) {}

// Replaces originalScale and Audio even if scene data set them, but keeps the assigned
// spriteRenderer and normalSprite when the object has no renderer.
void ButtonWorld::start() {
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) {
        spriteRenderer = r;
        normalSprite = r->sprite;
    }
    Audio = gameObject().getComponent<engine::AudioSource>();
    originalScale = transform().localScale();
}

void ButtonWorld::onPointerDown() {
    if (!corrutineFinished || pointerOverUI(world())) return;
    if (engine::AudioSource* a = Audio.get()) a->play();
    if (type == TypeButtonWorld::ScaleAnimation) {
        // Ends a running animation and restores the scale first. Otherwise a press at scale 1.1 on
        // the way from 1 to 1.2 would start from 1.1 and swing back to 1.1. Two Yoyo loops of 0.25
        // go out and back in 0.5.
        engine::tween::kill(&gameObject());
        transform().setLocalScale(originalScale);
        engine::tween::scale(transform(), scale, 0.25f)
            .setEase(engine::Ease::InOutSine)
            .setLoops(2, engine::LoopType::Yoyo);
    } else if (type == TypeButtonWorld::SpineSkeleton) {
        engine::tween::kill(&gameObject());
        if (auto* s = gameObject().getComponent<engine::SkeletonAnimation>()) s->setAnimation(0, "button", false);
        corrutineFinished = false;
        closedGate_ = true;
    }
    if (!pressedSprite.empty())
        if (engine::SpriteRenderer* r = spriteRenderer.get()) r->sprite = pressedSprite;
    startSequence(action(), "action");
}

// Does not check the gate, since a SpineSkeleton press shuts it and its release must still restore
// the sprite.
void ButtonWorld::onPointerUp() {
    if (pressedSprite.empty()) return;
    if (engine::SpriteRenderer* r = spriteRenderer.get()) r->sprite = normalSprite;
}

// onTouched follows the wait, not the release. With time at 0.5, it fires after about 0.7 for
// SpineSkeleton and 0.5 for other types.
engine::Sequence ButtonWorld::action() {
    co_await engine::wait(time);
    if (type == TypeButtonWorld::SpineSkeleton) {
        if (auto* s = gameObject().getComponent<engine::SkeletonAnimation>()) s->setAnimation(0, "idle", true);
        co_await engine::wait(0.2f);
        // Reopened before onTouched, so a handler that hides or destroys this button finds the
        // gate already open.
        reopenGate();
    }
    onTouched.invoke();
}

// Acts only for the button that shut the gate, and once per closing, so going inactive and then
// being destroyed cannot open a gate another button has shut since.
void ButtonWorld::reopenGate() {
    if (!closedGate_) return;
    closedGate_ = false;
    corrutineFinished = true;
}

// A press sequence stops when its object goes inactive or is destroyed; the button that shut
// the gate opens it then, or no world button of the game would ever react again.
void ButtonWorld::onDisable() {
    // If only the component is disabled, the object is still active and the gate is left for the
    // running sequence to open.
    if (!gameObject().activeInHierarchy()) reopenGate();
}

void ButtonWorld::onDestroy() { reopenGate(); }

// ---------------------------------------------------------------- TouchButtonExtend

void TouchButtonExtend::onPointerDown() {
    istouching = true;
    onPressBegan.invoke();
}

void TouchButtonExtend::onPointerUp() {
    istouching = false;
    onPressEnded.invoke();
}

void TouchButtonExtend::onUiPointerDown(const engine::UiPointerEvent&) {
    pressed = true;
    onPressBegan.invoke();
}

// Both release and exit end a UI press. The flag makes a slide off the button followed by a lift
// fire onPressEnded once.
void TouchButtonExtend::endUiPress() {
    if (!pressed) return;
    pressed = false;
    onPressEnded.invoke();
}

void TouchButtonExtend::onUiPointerUp(const engine::UiPointerEvent&) { endUiPress(); }
void TouchButtonExtend::onUiPointerExit(const engine::UiPointerEvent&) { endUiPress(); }

void TouchButtonExtend::update() {
    if (pressed) onPressed.invoke();
    if (istouching) onPressed.invoke();
}

// ---------------------------------------------------------------- registry

void registerWorldButtons(engine::TypeRegistry& r) {
    r.add<ButtonWorld>("ButtonWorld")
        .field("type", &ButtonWorld::type)
        .field("scale", &ButtonWorld::scale)
        .field("time", &ButtonWorld::time)
        .field("pressedSprite", &ButtonWorld::pressedSprite)
        .field("onTouched", &ButtonWorld::onTouched)
        .field("originalScale", &ButtonWorld::originalScale)
        .field("spriteRenderer", &ButtonWorld::spriteRenderer)
        .field("normalSprite", &ButtonWorld::normalSprite)
        .field("Audio", &ButtonWorld::Audio)
        .staticField("corrutineFinished", &ButtonWorld::corrutineFinished)
        .op("action", 0, [](ButtonWorld& b, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
            // Starts the sequence directly, without the gate check, sound, tween or sprite change
            // of onPointerDown.
            b.startSequence(b.action(), "action");
            return nullptr;
        });
    r.add<TouchButtonExtend>("TouchButtonExtend")
        .field("pressed", &TouchButtonExtend::pressed)
        .field("istouching", &TouchButtonExtend::istouching)
        .field("onPressed", &TouchButtonExtend::onPressed)
        .field("onPressBegan", &TouchButtonExtend::onPressBegan)
        .field("onPressEnded", &TouchButtonExtend::onPressEnded);
}
