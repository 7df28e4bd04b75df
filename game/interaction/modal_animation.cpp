/*
 * Slides a panel between a screen edge and its resting place with one tween at a time. start()
 * records the resting place before show() moves the panel, and onEnable() repeats show() on later
 * activations. hide() runs the exit tween, whose completion notifies listeners and deactivates the
 * object.
 */
#include "game/interaction/modal_animation.hpp"

#include "engine/audio/clip_field.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween_registry.hpp"
#include "game/interaction/screen_edge.hpp"

namespace tween = engine::tween;

// Leaves out the sound sources, the tween and hasRun_, so onEnable() on a copy does nothing until
// its own start() has run.
ModalAnimation::ModalAnimation(const ModalAnimation& o)
    : Behaviour(o),
      delay(o.delay),
      enterEase(o.enterEase),
      enterDirection(o.enterDirection),
      enterDuration(o.enterDuration),
      enterSound(o.enterSound),
      exitDirection(o.exitDirection),
      exitDuration(o.exitDuration),
      exitSound(o.exitSound),
      onCompleteExit(o.onCompleteExit),
      runAgain(o.runAgain),
      transformPositionOrigin(o.transformPositionOrigin) {}

void ModalAnimation::start() {
    tween::init();
    hasRun_ = true;
    const engine::Vec3 p = transform().position();
    transformPositionOrigin = {p.x, p.y};
    enterAudio = addSound(enterSound);
    exitAudio = addSound(exitSound);
    show();
}

void ModalAnimation::onEnable() {
    // On the first activation start() does the showing. runAgain turns true when a slide
    // completes, so enabling the panel again during its first entrance does not restart it.
    if (hasRun_ && runAgain) show();
}

engine::Ref<engine::AudioSource> ModalAnimation::addSound(const engine::ClipPtr& clip) {
    if (!clip) return {};
    auto* source = gameObject().addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->setClip(clip);
    return source;
}

void ModalAnimation::show() {
    engine::Transform& t = transform();
    const engine::Vec3 p = t.position();
    const engine::Vec2 edge = screenEdgeOffset(world(), {p.x, p.y}, static_cast<int>(enterDirection));
    // Placed at the edge at once, so the panel waits there during any delay. Its z becomes 0, as
    // the resting place holds just x and y.
    t.setPosition({edge, 0.f});
    tweener.kill();
    tweener = tween::move(t, {transformPositionOrigin, 0.f}, enterDuration)
                  .setEase(enterEase)
                  .onComplete(this, [this] { runAgain = true; });
    if (delay > 0) tweener.setDelay(delay);
    if (auto* a = enterAudio.get()) a->play();
}

void ModalAnimation::hide() {
    if (!hasRun_) return;  // never shown: no resting place known yet
    engine::Transform& t = transform();
    const engine::Vec3 p = t.position();
    const engine::Vec2 edge = screenEdgeOffset(world(), {p.x, p.y}, static_cast<int>(exitDirection));
    if (auto* a = exitAudio.get()) a->play();
    // The entrance may still run: stop it so it cannot pull the panel back.
    tweener.kill();
    // The exit starts from the resting place even if the entrance was cut short; the edge was
    // worked out above from the position before this jump.
    t.setPosition({transformPositionOrigin, 0.f});
    tweener = tween::move(t, {edge, 0.f}, exitDuration).setEase(engine::Ease::InFlash).onComplete(this, [this] {
        // Listeners run while the panel is still active. The move back comes after deactivation,
        // so it is not seen, and the next show() starts from the resting place.
        runAgain = true;
        onCompleteExit.invoke();
        gameObject().setActive(false);
        transform().setPosition({transformPositionOrigin, 0.f});
    });
}

void registerModalAnimation(engine::TypeRegistry& registry) {
    using M = ModalAnimation;
    registry.add<M>("ModalAnimation")
        .field("delay", &M::delay)
        .field("enterEase", &M::enterEase)
        .field("enterDirection", &M::enterDirection)
        .field("enterDuration", &M::enterDuration)
        .field("enterSound", &M::enterSound)
        .field("exitDirection", &M::exitDirection)
        .field("exitDuration", &M::exitDuration)
        .field("exitSound", &M::exitSound)
        .field("onCompleteExit", &M::onCompleteExit)
        .field("enterAudio", &M::enterAudio)
        .field("exitAudio", &M::exitAudio)
        .field("tweener", &M::tweener)
        .field("runAgain", &M::runAgain)
        .field("transformPositionOrigin", &M::transformPositionOrigin)
        .op("hide", &M::hide);
}
