/*
 * Drives a falling coin through contacts: the ground starts its hop and a 3 s countdown, the
 * player collects it. The gravity scale doubles as the state, 2 while falling and 0 once landed or
 * taken. Both ways out pause the idle animation and deactivate the object, and onEnable then
 * readies the body for another fall.
 */
#include "game/minigames/dino/coin_drop.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/animate_game_object.hpp"
#include "game/minigames/dino/game_controller_pet_meteorite.hpp"
#include "game/minigames/dino/meteorite.hpp"

namespace {
void play(const char* tag, float volume, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, volume, pitch);
}
}  // namespace

void CoinDrop::awake() { animateGameObject = gameObject().getComponent<AnimateGameObject>(); }

void CoinDrop::onEnable() {
    if (!rb) rb = gameObject().getComponent<engine::Rigidbody2D>();
    // Without a body there is no fall, and onTriggerEnter ignores contacts as well.
    if (!rb) return;
    // Undoes the landing, which set the gravity to 0 and put the body to sleep.
    rb->setGravityScale(2);
    rb->wakeUp();
}

void CoinDrop::onDisable() {
    // Tweens outlive deactivation: a hop still running would carry the coin's next fall away.
    hop_.kill();
}

void CoinDrop::onTriggerEnter(engine::Collider2D& other) {
    if (!rb) return;
    // Gravity is zero after the first landing, so when the hop comes down on the ground again this
    // does not start a second hop or countdown.
    if (other.compareTag("Respawn") && rb->gravityScale() != 0) {
        startSequence(DisappearCoin(), "DisappearCoin");
        rb->setGravityScale(0);
        rb->sleep();
        play("boing", 0.8f, 1.f);
        engine::Random& random = world().random();
        const engine::Vec3 at = transform().position();
        // The hop ends at the height of the landing and at most 3 units to either side: a coin
        // landing at x 4 comes to rest between 1 and 7.
        const float x = random.range(at.x - 3.f, at.x + 3.f);
        const int power = random.range(2, 5);
        hop_ = engine::tween::jump(transform(), {x, at.y, 0}, static_cast<float>(power), 1, 0.5f, false)
                   .onComplete(this, [this] {
                       play("boing", 0.8f, 1.3f);
                       // The idle animation starts after the hop, so the two do not move the coin
                       // at the same time.
                       if (animateGameObject) animateGameObject->Play();
                   });
    } else if (other.compareTag("Player")) {
        rb->setGravityScale(0);
        rb->sleep();
        if (particleGetCoin) playEffectAt(*particleGetCoin, transform().position());
        engine::Random& random = world().random();
        // Drawn in its own statement because C++ leaves the order of argument evaluation open;
        // this way volume comes before pitch in the random sequence.
        const float volume = random.range(0.8f, 1.f);
        play("collect", volume, random.range(0.9f, 1.5f));
        if (GameControllerPetMeteorite::instance) GameControllerPetMeteorite::instance->GetCoin();
        pauseIdle();
        gameObject().setActive(false);
    }
}

engine::Sequence CoinDrop::DisappearCoin() {
    // Counted from the first landing, so the 0.5 s hop is part of these 3 s.
    co_await engine::wait(3.f);
    engine::Random& random = world().random();
    const float volume = random.range(0.8f, 1.f);
    play("disappear", volume, random.range(0.9f, 1.5f));
    if (particleDisappear) playEffectAt(*particleDisappear, transform().position());
    pauseIdle();
    gameObject().setActive(false);
}

void CoinDrop::pauseIdle() {
    if (animateGameObject) animateGameObject->Pause();
}

void registerMeteoriteCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("CoinDrop")
        .field("particleGetCoin", &CoinDrop::particleGetCoin)
        .field("particleDisappear", &CoinDrop::particleDisappear)
        .field("rb", &CoinDrop::rb)
        .field("animateGameObject", &CoinDrop::animateGameObject);
}
