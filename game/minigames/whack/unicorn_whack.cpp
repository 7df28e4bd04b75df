/*
 * Drives one pooled unicorn through rise, wait and sink. initUnicorn starts the rise and the
 * hideUnicorn countdown, and that sequence later lowers the unicorn and deactivates its object. A
 * hit stops the countdown and runs hittedUnicorn, which ends by starting hideUnicorn again with a
 * shorter wait, so both paths leave through the same sinking code.
 */
#include "game/minigames/whack/unicorn_whack.hpp"

#include <string>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"

namespace MgPetWhack {

void UnicornWhack::takeParts() {
    // Fills only the references that are still empty, so parts set through the registered fields
    // are kept and repeated calls cost little.
    if (!skeletonAnimationUnicorn) skeletonAnimationUnicorn = gameObject().getComponent<engine::SkeletonAnimation>();
    if (!collider2D) collider2D = gameObject().getComponent<engine::Collider2D>();
    if (!audio) audio = gameObject().getComponent<engine::AudioSource>();
}

void UnicornWhack::setAnimation(const char* name) {
    if (skeletonAnimationUnicorn) skeletonAnimationUnicorn->setAnimation(0, name, true);
}

void UnicornWhack::setColliderOn(bool on) {
    if (collider2D) collider2D->setEnabled(on);
}

void UnicornWhack::start() {
    takeParts();
    setAnimation(UnicornAnimations::UNICORNIDLE);
    // A wave shows a pooled unicorn before its first run; showing it again here would rise
    // it twice and run two countdowns.
    if (!shown_) initUnicorn();
}

void UnicornWhack::initUnicorn() {
    shown_ = true;
    takeParts();
    gameObject().setActive(true);
    // The target is relative to where the unicorn stands now, while sinking goes to the absolute
    // originPos.y. From y = -3 it rises to -0.3.
    engine::tween::moveY(transform(), transform().position().y + RISE, 0.5f);
    if (audioSourcePipe) {
        audioSourcePipe->setPitch(world().random().range(0.9f, 2.f));
        audioSourcePipe->play();
    }
    startSequence(hideUnicorn(secsToWait), "hideUnicorn");
}

engine::Sequence UnicornWhack::hideUnicorn(float s) {
    co_await engine::wait(s);
    setAnimation(UnicornAnimations::UNICORNIDLE);
    // With a wait under 0.5 s the rise is still running here, and two tweens would pull y in
    // different directions.
    engine::tween::kill(&transform());
    setColliderOn(false);
    engine::tween::moveY(transform(), originPos.y, 0.5f).onComplete(this, [this] {
        // initUnicorn does not enable the collider, so it must be back on before the object is put
        // away for its next showing.
        setColliderOn(true);
        gameObject().setActive(false);
    });
}

void UnicornWhack::hitUnicorn() {
    if (particlesHit) particlesHit->play();
    engine::Random& random = world().random();
    const int k = random.range(1, 6);
    const float vol = random.range(0.3f, 0.6f);
    const float pitch = random.range(1.f, 1.7f);
    if (AudioManager::instance) AudioManager::instance->PlayClip("hit" + std::to_string(k), vol, pitch);
    // Without this the stay-up countdown could expire during the stun and start sinking the
    // unicorn early.
    stopSequence("hideUnicorn");
    startSequence(hittedUnicorn(), "hittedUnicorn");
}

engine::Sequence UnicornWhack::hittedUnicorn() {
    // Freezes the unicorn at its present height, even halfway through its rise.
    engine::tween::kill(&transform());
    co_await engine::wait(0.1f);
    engine::Random& random = world().random();
    const float a = random.range(0.8f, 1.f);
    const float b = random.range(0.9f, 1.5f);
    const float pitch = random.range(a, b);
    if (audio) {
        audio->setPitch(pitch);
        if (audioClipDizzy) audio->playOneShot(audioClipDizzy, 0.7f);
    }
    setAnimation(UnicornAnimations::UNICORDIZZY);
    setColliderOn(false);
    // From the hit it takes 0.1 s to the dizzy animation, 1 s until sinking starts and 0.5 s to
    // sink, about 1.6 s in all.
    startSequence(hideUnicorn(1.f), "hideUnicorn");
}

void registerUnicornWhack(engine::TypeRegistry& registry) {
    registry.add<UnicornWhack>("MgPetWhack::UnicornWhack")
        .field("secsToWait", &UnicornWhack::secsToWait)
        .field("originPos", &UnicornWhack::originPos)
        .field("audioClipDizzy", &UnicornWhack::audioClipDizzy)
        .field("audioSourcePipe", &UnicornWhack::audioSourcePipe)
        .field("particlesHit", &UnicornWhack::particlesHit)
        .field("audio", &UnicornWhack::audio)
        .field("collider2D", &UnicornWhack::collider2D)
        .field("skeletonAnimationUnicorn", &UnicornWhack::skeletonAnimationUnicorn)
        .op("initUnicorn", &UnicornWhack::initUnicorn)
        .op("hitUnicorn", &UnicornWhack::hitUnicorn);
}

}  // namespace MgPetWhack
