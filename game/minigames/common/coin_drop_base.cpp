/*
 * Runs a pooled coin from launch to collection. Activation restores what the last collection
 * changed, throws the coin and starts WaitingFollow, which waits, steers the body towards
 * TargetCoin and then shrinks the coin there. Variants steer this through the virtual hooks:
 * onArrived runs as the shrink starts, onCollected once it is over.
 */
#include "game/minigames/common/coin_drop_base.hpp"

#include <cmath>

#include "engine/anim/particle_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"

void CoinDropBase::awake() { originalparent = transform().parent(); }

void CoinDropBase::onEnable() {
    if (killsTweensOnLaunch()) engine::tween::kill(&transform());
    // The last collection left the scale at 0 and the body out of the simulation; both are
    // restored before the new throw.
    transform().setLocalScale({1, 1, 1});
    if (!rb) rb = gameObject().getComponent<engine::Rigidbody2D>();
    if (!rb) {
        engine::log::warning(gameObject().path(), ": a coin needs a Rigidbody2D");
        return;
    }
    rb->setSimulated(true);
    engine::Random& random = world().random();
    const float r = random.range(-velocity, velocity);
    // Pushes the sideways speed away from zero so that no coin goes straight up: with velocity 2,
    // a draw of 0.5 gives 2.5 and -0.5 gives -2.5.
    const float vx = r > 0 ? r + 2 : r - 2;
    const float vy = static_cast<float>(random.range(15, 20));
    rb->setVelocity({vx, vy});
    startSequence(WaitingFollow(), "WaitingFollow");
}

void CoinDropBase::onCollected() { gameObject().setActive(false); }

void CoinDropBase::backToOriginalParent() { transform().setParent(originalparent.get(), true); }

engine::Sequence CoinDropBase::WaitingFollow() {
    co_await engine::wait(timeStartFollow);
    const float jitter = followJitter();
    followSpeed = velocityFollowPlayer + world().random().range(-jitter, jitter);
    if (!TargetCoin) engine::log::warning(gameObject().path(), ": a coin without TargetCoin is collected where it is");
    while (TargetCoin) {
        // The target is read again each frame, so a moving counter is followed too.
        const engine::Vec3 from = transform().position(), to = TargetCoin->position();
        const engine::Vec2 d(to.x - from.x, to.y - from.y);
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (distance <= distanceToGet()) break;
        // Scales the offset to the drawn speed: an offset of (3, 4) is 5 long, so speed 10 gives
        // (6, 8). The distance check above must come first, as it also keeps a zero distance out
        // of this division.
        rb->setVelocity(d * (followSpeed / distance));
        co_await engine::nextFrame();
    }

    rb->setVelocity({0, 0});
    rb->setSimulated(false);
    if (TargetCoin) {
        transform().setParent(TargetCoin.get(), true);
        transform().setLocalPosition({0, 0, transform().localPosition().z});
    }
    engine::tween::scale(transform(), 0.f, 0.25f);
    if (particleGetCoin) {
        particleGetCoin->transform().setPosition(transform().position());
        particleGetCoin->play();
    }
    if (AudioManager::instance) {
        engine::Random& random = world().random();
        const float vol = random.range(0.8f, 1.f);
        const float pitch = random.range(0.9f, 1.5f);
        AudioManager::instance->PlayClip("collect", vol, pitch);
    }
    onArrived();
    // As long as the shrink, so the coin is not deactivated while still visible.
    co_await engine::wait(0.25f);
    onCollected();
}

void registerCoinDropBase(engine::TypeRegistry& registry) {
    using C = CoinDropBase;
    registry.add<C>("CoinDropBase")
        .field("TargetCoin", &C::TargetCoin)
        .field("particleGetCoin", &C::particleGetCoin)
        .field("velocity", &C::velocity)
        .field("velocityFollowPlayer", &C::velocityFollowPlayer)
        .field("rb", &C::rb)
        .field("originalparent", &C::originalparent)
        .field("followSpeed", &C::followSpeed);
}
