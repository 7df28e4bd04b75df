/*
 * Animates a UI element from its scene settings and rebuilds the animation when the element is
 * enabled again after a finished run. Both start() and onEnable() lead to initAnimation(), which
 * kills the earlier tweens, chooses the movement by typeAnimation and has setCofig apply easing,
 * loops, delay and pause. A transition takes two stages: a half-length move kept in halfMove_,
 * then the full swing built by transitionContinuation(). A non-repeating tween sets runAgain on
 * completion, and the next onEnable() reads it.
 */
#include "game/interaction/animate_ui.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween_registry.hpp"
#include "game/interaction/screen_edge.hpp"

namespace tween = engine::tween;

// hasRun_ and both tween handles are left out, so even a copy that carries runAgain over builds
// nothing before its own start().
AnimateUI::AnimateUI(const AnimateUI& o)
    : Behaviour(o),
      typeAnimation(o.typeAnimation),
      ease(o.ease),
      duration(o.duration),
      delay(o.delay),
      playInit(o.playInit),
      repeat(o.repeat),
      infinite(o.infinite),
      loops(o.loops),
      loopType(o.loopType),
      invertedInit(o.invertedInit),
      entranceDirection(o.entranceDirection),
      entranceOrientation(o.entranceOrientation),
      transitionOrientation(o.transitionOrientation),
      transitionRange(o.transitionRange),
      transitionBackEffect(o.transitionBackEffect),
      scale(o.scale),
      rotationRange(o.rotationRange),
      rotateMode(o.rotateMode),
      runAgain(o.runAgain) {}

void AnimateUI::start() {
    hasRun_ = true;
    initAnimation();
}

void AnimateUI::onEnable() {
    // Until start() has run, the build is left to it, so the first activation does not build
    // twice.
    if (hasRun_ && runAgain) initAnimation();
}

void AnimateUI::initAnimation() {
    tween::init();
    // A rebuild replaces the old movement; two tweens on one transform would fight.
    tweener.kill();
    // The half-move has to go as well, since its completion callback would otherwise build another
    // swing on top of the new movement.
    halfMove_.kill();
    engine::Transform& t = transform();
    switch (typeAnimation) {
        case TypeAnimation::Entrance: {
            // The current position counts as the resting place, so the element must already stand
            // there when the animation is built.
            const engine::Vec3 p = t.position();
            const engine::Vec2 rest(p.x, p.y);
            const engine::Vec2 edge = screenEdgeOffset(world(), rest, static_cast<int>(entranceDirection));
            engine::Vec2 from = rest, to = rest;
            if (entranceOrientation == EntranceOrientation::In) {
                from = edge;
            } else if (entranceOrientation == EntranceOrientation::Out) {
                to = edge;
            }
            // Placed at the starting point right away, so an element with a delay or a paused
            // tween already waits there. The world z becomes 0 here and stays 0 at the target.
            t.setPosition({from, 0.f});
            tweener = tween::move(t, {to, 0.f}, duration);
            setCofig(tweener);
            break;
        }
        case TypeAnimation::Transition:
            // From x = 100 with range 40 and invertedInit set, this goes to 80 and the
            // continuation then swings to 120. Only the easing is applied here; delay, loops and
            // the initial pause take effect with the continuation.
            halfMove_ = moveAlongAxis(axisValue() + transitionRange * 0.5f * sign(), duration * 0.5f)
                            .setEase(ease)
                            .onComplete(this, [this] { transitionContinuation(); });
            break;
        case TypeAnimation::Rotation: {
            const float p = t.localPosition().z;  // as for AnimateGameObject
            tweener = tween::rotate(t, {0, 0, p + rotationRange}, duration, rotateMode);
            setCofig(tweener);
            break;
        }
        case TypeAnimation::Scale:
            tweener = tween::scale(t, scale, duration);
            setCofig(tweener);
            break;
    }
}

void AnimateUI::transitionContinuation() {
    // The end of the half-move is the first turn, so the element is mirrored before it heads back;
    // after that, each completed loop step mirrors it again.
    invertSprite();
    tweener = moveAlongAxis(axisValue() + transitionRange * -sign(), duration);
    tweener.onStepComplete(this, [this] { invertSprite(); });
    setCofig(tweener);
}

void AnimateUI::setCofig(engine::Tween& t) {
    t.setEase(ease);
    if (repeat) {
        t.setLoops(infinite ? -1 : loops, loopType);
    } else {
        // A repeating tween does not set runAgain, so its completion never asks for a rebuild.
        t.onComplete(this, [this] { runAgain = true; });
    }
    if (delay > 0) t.setDelay(delay);
    t.setId("general_ui_" + gameObject().name());
    if (!playInit) t.pause();
}

void AnimateUI::invertSprite() {
    if (!transitionBackEffect) return;
    engine::Transform& t = transform();
    engine::Vec3 e = t.localEulerAngles();
    if (transitionOrientation == OrientationType::X) {
        // Only an angle of exactly 0 becomes 180; any other value, 180 included, goes back to 0.
        e.y = e.y == 0.f ? 180.f : 0.f;
    } else {
        e.x = e.x == 0.f ? 180.f : 0.f;
    }
    t.setLocalEulerAngles(e);
}

// Reads the local position because moveAlongAxis() tweens local coordinates; the two must stay in
// the same space.
float AnimateUI::axisValue() const {
    const engine::Vec3 p = transform().localPosition();
    return transitionOrientation == OrientationType::X ? p.x : p.y;
}

engine::Tween AnimateUI::moveAlongAxis(float to, float seconds) {
    engine::Transform& t = transform();
    return transitionOrientation == OrientationType::X ? tween::localMoveX(t, to, seconds)
                                                       : tween::localMoveY(t, to, seconds);
}

void AnimateUI::play() {
    // There is nothing to play before start() or during the first half-move of a transition.
    if (!tweener) return;
    tweener.play();
    tweener.setAutoKill(false);
    tweener.restart(true);
}

void AnimateUI::stop() { tweener.pause(); }

void registerAnimateUI(engine::TypeRegistry& registry) {
    using A = AnimateUI;
    registry.add<A>("AnimateUI")
        .field("typeAnimation", &A::typeAnimation)
        .field("ease", &A::ease)
        .field("duration", &A::duration)
        .field("delay", &A::delay)
        .field("playInit", &A::playInit)
        .field("repeat", &A::repeat)
        .field("infinite", &A::infinite)
        .field("loops", &A::loops)
        .field("loopType", &A::loopType)
        .field("invertedInit", &A::invertedInit)
        .field("entranceDirection", &A::entranceDirection)
        .field("entranceOrientation", &A::entranceOrientation)
        .field("transitionOrientation", &A::transitionOrientation)
        .field("transitionRange", &A::transitionRange)
        .field("transitionBackEffect", &A::transitionBackEffect)
        .field("scale", &A::scale)
        .field("rotationRange", &A::rotationRange)
        .field("rotateMode", &A::rotateMode)
        .field("tweener", &A::tweener)
        .field("runAgain", &A::runAgain)
        .op("play", &A::play)
        .op("stop", &A::stop);
}
