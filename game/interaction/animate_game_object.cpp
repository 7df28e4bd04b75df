/*
 * Builds a tween from the scene settings in start() and lets Play and Pause drive it afterwards.
 * Scale and rotation tweens go straight through setCofig. A transition first makes a plain
 * half-length move, and the completion of that move builds the configured full swing. Until then
 * tweener is empty and Play does nothing.
 */
#include "game/interaction/animate_game_object.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween_registry.hpp"

namespace tween = engine::tween;

// A setting added to the class must be added here too, or copies silently get its default. tweener
// is left out, so a copy starts with an empty one.
AnimateGameObject::AnimateGameObject(const AnimateGameObject& o)
    : Behaviour(o),
      typeAnimation(o.typeAnimation),
      ease(o.ease),
      duration(o.duration),
      delay(o.delay),
      repeat(o.repeat),
      playInit(o.playInit),
      infinite(o.infinite),
      loops(o.loops),
      localAnimation(o.localAnimation),
      loopType(o.loopType),
      invertedInit(o.invertedInit),
      transitionRange(o.transitionRange),
      transitionOrientation(o.transitionOrientation),
      scale(o.scale),
      rotationRange(o.rotationRange),
      rotateMode(o.rotateMode) {}

void AnimateGameObject::start() {
    tween::init();
    engine::Transform& t = transform();
    switch (typeAnimation) {
        case TypeAnimation::Scale:
            tweener = tween::scale(t, scale, duration);
            setCofig(tweener);
            break;
        case TypeAnimation::Rotation: {
            // The base angle is the local position's z, as the designers' data expects.
            const float p = t.localPosition().z;
            tweener = tween::rotate(t, {0, 0, p + rotationRange * sign()}, duration, rotateMode);
            setCofig(tweener);
            break;
        }
        // From x = 2 with range 4 and duration 2, this moves to 4 in 1 s, then the continuation
        // swings to 0 in 2 s, so the travel is centred on the starting point. The handle is not
        // stored, so Play and Pause do not reach this first move.
        case TypeAnimation::Transition:
            // Half the range out first, unconfigured, then the configured full swing back.
            moveAlongAxis(axisValue() + transitionRange * 0.5f * sign(), duration * 0.5f)
                .setEase(ease)
                .onComplete(this, [this] { transitionContinuation(); });
            break;
    }
}

void AnimateGameObject::transitionContinuation() {
    // The half-move has ended by now, so axisValue() reads its far end; the sign is flipped to
    // cross the whole range the other way.
    tweener = moveAlongAxis(axisValue() + transitionRange * -sign(), duration);
    setCofig(tweener);
}

void AnimateGameObject::setCofig(engine::Tween& t) {
    t.setEase(ease);
    // Without repeat, both infinite and loops are ignored.
    if (repeat) t.setLoops(infinite ? -1 : loops, loopType);
    if (delay > 0) t.setDelay(delay);
    // Objects with the same name get the same id.
    t.setId("general_" + gameObject().name());
    if (!playInit) t.pause();
}

engine::Tween AnimateGameObject::moveAlongAxis(float to, float seconds) {
    engine::Transform& t = transform();
    const bool x = transitionOrientation == OrientationType::X;
    if (localAnimation) return x ? tween::localMoveX(t, to, seconds) : tween::localMoveY(t, to, seconds);
    return x ? tween::moveX(t, to, seconds) : tween::moveY(t, to, seconds);
}

// Must read the same space and axis that moveAlongAxis() writes, because the targets are computed
// from this value.
float AnimateGameObject::axisValue() const {
    const engine::Vec3 p = localAnimation ? transform().localPosition() : transform().position();
    return transitionOrientation == OrientationType::X ? p.x : p.y;
}

void AnimateGameObject::Play() {
    if (!tweener) return;
    tweener.play();
    // With auto-kill off, a tween that runs to its end remains available for the next Play to
    // restart.
    tweener.setAutoKill(false);
    tweener.restart(true);
}

void AnimateGameObject::Pause() { tweener.pause(); }

void registerAnimateGameObject(engine::TypeRegistry& registry) {
    using A = AnimateGameObject;
    // tweener is private; the friend declaration in the class is what lets this function register
    // it.
    registry.add<A>("AnimateGameObject")
        .field("typeAnimation", &A::typeAnimation)
        .field("ease", &A::ease)
        .field("duration", &A::duration)
        .field("delay", &A::delay)
        .field("repeat", &A::repeat)
        .field("playInit", &A::playInit)
        .field("infinite", &A::infinite)
        .field("loops", &A::loops)
        .field("localAnimation", &A::localAnimation)
        .field("loopType", &A::loopType)
        .field("invertedInit", &A::invertedInit)
        .field("transitionRange", &A::transitionRange)
        .field("transitionOrientation", &A::transitionOrientation)
        .field("scale", &A::scale)
        .field("rotationRange", &A::rotationRange)
        .field("rotateMode", &A::rotateMode)
        .field("tweener", &A::tweener)
        .op("Play", &A::Play)
        .op("Pause", &A::Pause);
}
