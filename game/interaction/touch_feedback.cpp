/*
 * Plays scale, move, rotation, sound, particle, vibration and animator effects when an object is
 * touched. In start, each component records the object's resting values and binds its handlers to
 * the TouchGameObject next to it. An accepted touch first kills the object's running tweens and
 * restores resting values, so interrupted effects do not add up. TGOInteractuable then either
 * plays out and back at once or, with AnimOnTouchEnd, stays at the far end until TouchEnd plays
 * the return.
 */
#include "game/interaction/touch_feedback.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/touch_game_object.hpp"

using engine::Ease;
using engine::LoopType;
using engine::Vec2;
using engine::Vec3;

namespace {
// Both feedback components need the object's TouchGameObject; one is added if the scene forgot.
TouchGameObject* touchComponentOf(engine::GameObject& g) {
    if (auto* t = g.getComponent<TouchGameObject>()) return t;
    return g.addComponent<TouchGameObject>();
}
}  // namespace

// ---------------------------------------------------------------- TGOScaleAnimation

void TGOScaleAnimation::start() {
    // Read once, before any pulse has run; each later touch resets to this value, so it must be
    // the scale at rest.
    originalScale = transform().localScale();
    TouchGameObject* t = touchComponentOf(gameObject());
    touchGameObject = t;
    t->onTouchBegan(bind(&TGOScaleAnimation::touchBegan));
    t->onTouchEnded(bind(&TGOScaleAnimation::toucEnded));
}

void TGOScaleAnimation::touchBegan(int, Vec2) {
    // The old pulse is killed before the reset. Otherwise it would go on writing the scale against
    // the new one, and a quick second touch would start from a half-grown size.
    engine::tween::kill(&gameObject());
    transform().setLocalScale(originalScale);
    // Two yoyo loops of 0.25 s make one pulse of 0.5 s: from rest up to scale and back.
    engine::tween::scale(transform(), scale, 0.25f).setEase(Ease::InOutSine).setLoops(2, LoopType::Yoyo);
    if (engine::AudioSource* a = audioSource.get()) a->play();
}

// Nothing to do on release, as the pulse returns by itself.
void TGOScaleAnimation::toucEnded(int, Vec2) {}

// ---------------------------------------------------------------- TGOInteractuable

void TGOInteractuable::start() {
    originalScale = transform().localScale();
    originalRotation = transform().eulerAngles().z;
    originalPosition = transform().position();
    TouchGameObject* t = touchComponentOf(gameObject());
    touchGameObject = t;
    t->onTouchBegan(bind(&TGOInteractuable::touchBegan));
    t->onTouchEnded(bind(&TGOInteractuable::TouchEnd));
    // timeElpse holds the game time of the last accepted touch, not a duration. From 0, a touch at
    // game time 0.1 is refused when timeTouch is 0.2.
    timeElpse = 0;
}

// Sets the whole rotation, with x and y at zero; start accordingly records only the z angle.
void TGOInteractuable::rotateZ(float degrees) { transform().setEulerAngles({0, 0, degrees}); }

void TGOInteractuable::wobble() {
    // Each of the three stages gets a third of time and starts when the one before completes, so a
    // time of 0.6 gives 0.2 s each. The angles are absolute targets, not offsets: with angleRot 10
    // the object turns to 10, then to -10, then to originalRotation.
    const float step = time / 3.f;
    engine::Transform& t = transform();
    engine::tween::rotate(t, {0, 0, angleRot}, step).onComplete(this, [this, step] {
        engine::tween::rotate(transform(), {0, 0, -angleRot}, step).onComplete(this, [this, step] {
            engine::tween::rotate(transform(), {0, 0, originalRotation}, step);
        });
    });
}

void TGOInteractuable::touchBegan(int, Vec2) {
    const float now = world().time().time();
    // A gap exactly equal to timeTouch is still refused. The test comes before the kill, so a
    // refused touch leaves the running effect alone.
    if (!(now - timeElpse > timeTouch)) return;
    timeElpse = now;
    engine::tween::kill(&gameObject());
    transform().setLocalScale(originalScale);
    rotateZ(originalRotation);
    // Grow-and-hold when the release plays the way back; otherwise out and back at once.
    const int loops = AnimOnTouchEnd ? 1 : 2;
    // Each leg lasts half of time. With time 0.5, yoyo goes out in 0.25 s and back in 0.25 s,
    // while the single loop covers just the way out.
    const LoopType loopType = AnimOnTouchEnd ? LoopType::Restart : LoopType::Yoyo;
    if (canScale)
        engine::tween::scale(transform(), scale, time * 0.5f).setEase(Ease::InOutSine).setLoops(loops, loopType);
    if (canRotate) wobble();
    if (canMove) {
        // The position is reset only when this component moves the object, so one that was placed
        // elsewhere by other code is not pulled back to where it started.
        transform().setPosition(originalPosition);
        engine::tween::move(transform(), originalPosition + move, time * 0.5f)
            .setEase(Ease::InOutSine)
            .setLoops(loops, loopType);
    }
    if (engine::AudioSource* a = audioSource.get()) {
        // The component's own source comes first, and tagAudio is used only when there is none.
        // Stopping cuts off a sound still running from the previous touch before the pitch
        // changes.
        a->stop();
        if (pitch != 0) a->setPitch(pitch);
        a->play();
    } else if (AudioManager* m = AudioManager::instance.get(); m && !tagAudio.empty()) {
        // A pitch of 0 would hold the sound still forever; 0 means "as recorded" here too.
        m->PlayClip(tagAudio, 1.f, pitch != 0 ? pitch : 1.f);
    }
    if (engine::ParticleSystem* p = particle.get()) {
        // Without particlePos the particle system plays wherever it was placed in the scene.
        if (particlePos) p->transform().setPosition(transform().position());
        p->play();
    }
    if (canVibrate)
        if (auto* device = world().service<engine::DeviceServices>()) device->vibrate(vibrateTime);
    if (hasAnimator)
        for (auto& a : anim)
            if (engine::Animator* animator = a.get()) animator->setTrigger(TRIGGER_ANIM);
}

void TGOInteractuable::TouchEnd(int, Vec2) {
    if (!AnimOnTouchEnd) return;
    // The growing tween may still be running on a quick release and would work against the way
    // back.
    engine::tween::kill(&gameObject());
    rotateZ(originalRotation);
    if (canScale) {
        // Jumps to the full scale first, so a release before the growth has finished still plays
        // the whole return. The move below starts from its far end for the same reason.
        transform().setLocalScale({scale, scale, scale});
        engine::tween::scale(transform(), originalScale.x, time * 0.5f).setEase(Ease::InOutSine);
    }
    if (canRotate) wobble();
    if (canMove) {
        transform().setPosition(originalPosition + move);
        engine::tween::moveY(transform(), originalPosition.y, time * 0.5f).setEase(Ease::InOutSine);
    }
}

// ---------------------------------------------------------------- registry

void registerTouchFeedback(engine::TypeRegistry& r) {
    r.add<TGOScaleAnimation>("TGOScaleAnimation")
        .field("scale", &TGOScaleAnimation::scale)
        .field("audioSource", &TGOScaleAnimation::audioSource)
        .field("originalScale", &TGOScaleAnimation::originalScale)
        .field("touchGameObject", &TGOScaleAnimation::touchGameObject)
        .op("touchBegan", &TGOScaleAnimation::touchBegan)
        .op("toucEnded", &TGOScaleAnimation::toucEnded);
    // vibrateTime and pitch are clamped when set through the registry: a vibrateTime of 5 becomes
    // 10 and 250 becomes 100. Code that assigns the public members directly is not clamped.
    r.add<TGOInteractuable>("TGOInteractuable")
        .field("AnimOnTouchEnd", &TGOInteractuable::AnimOnTouchEnd)
        .field("canScale", &TGOInteractuable::canScale)
        .field("scale", &TGOInteractuable::scale)
        .field("canMove", &TGOInteractuable::canMove)
        .field("move", &TGOInteractuable::move)
        .field("canRotate", &TGOInteractuable::canRotate)
        .field("angleRot", &TGOInteractuable::angleRot)
        .field("hasAnimator", &TGOInteractuable::hasAnimator)
        .field("anim", &TGOInteractuable::anim)
        .field("canVibrate", &TGOInteractuable::canVibrate)
        .property<int>("vibrateTime", [](const TGOInteractuable& t) { return t.vibrateTime; },
                       [](TGOInteractuable& t, int v) { t.vibrateTime = std::clamp(v, 10, 100); })
        .field("time", &TGOInteractuable::time)
        .field("timeTouch", &TGOInteractuable::timeTouch)
        .field("audioSource", &TGOInteractuable::audioSource)
        .property<float>("pitch", [](const TGOInteractuable& t) { return t.pitch; },
                         [](TGOInteractuable& t, float v) { t.pitch = std::clamp(v, 0.f, 2.f); })
        .field("tagAudio", &TGOInteractuable::tagAudio)
        .field("particlePos", &TGOInteractuable::particlePos)
        .field("particle", &TGOInteractuable::particle)
        .field("originalScale", &TGOInteractuable::originalScale)
        .field("originalRotation", &TGOInteractuable::originalRotation)
        .field("originalPosition", &TGOInteractuable::originalPosition)
        .field("timeElpse", &TGOInteractuable::timeElpse)
        .field("touchGameObject", &TGOInteractuable::touchGameObject)
        .op("touchBegan", &TGOInteractuable::touchBegan)
        .op("TouchEnd", &TGOInteractuable::TouchEnd);
}
