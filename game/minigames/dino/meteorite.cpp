/*
 * Drops meteorites and grows their landing shadows. The two run side by side without watching each
 * other: activation starts a shadow's timed growth, while the meteorite steps down every frame
 * until it meets a collider tagged Respawn. Landing then plays the shared effects and switches off
 * both objects.
 */
#include "game/minigames/dino/meteorite.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/tween/tween.hpp"

void playEffectAt(engine::ParticleSystem& effect, engine::Vec3 at) {
    engine::GameObject& g = effect.gameObject();
    g.setActive(false);
    g.transform().setPosition(at);
    g.setActive(true);
    effect.play();
}

void ShadowFeedBack::onEnable() {
    // A reused shadow keeps the scale of its last run, so any leftover tween is ended and the size
    // reset before growth starts again.
    engine::tween::kill(&transform());
    transform().setLocalScale({0.25f, 0.25f, 0.25f});
    startSequence(Scale(), "Scale");
}

void ShadowFeedBack::onDisable() {
    stopAllSequences();
    engine::tween::kill(&transform());
}

engine::Sequence ShadowFeedBack::Scale() {
    engine::tween::scale(transform(), 1.25f, TimeToScale);
    // The wait equals the tween's length, so the shadow disappears just as it reaches 1.25.
    co_await engine::wait(TimeToScale);
    gameObject().setActive(false);
}

void Meteorite::update() {
    engine::Vec3 p = transform().position();
    p.y -= speed * world().time().deltaTime();
    transform().setPosition(p);
}

void Meteorite::onTriggerEnter(engine::Collider2D& other) {
    // Contact with anything else is ignored here, so the fall goes on.
    if (!other.compareTag("Respawn")) return;
    if (explosionParticles) playEffectAt(*explosionParticles, transform().position());
    if (explosion) {
        engine::Random& random = world().random();
        explosion->setVolume(random.range(0.25f, 0.4f));
        explosion->setPitch(random.range(0.9f, 1.2f));
        explosion->play();
    }
    // Landing may come before the growth is over, and the shadow must not go on marking a spot
    // already hit.
    if (shadow) {
        shadow->stopAllSequences();
        shadow->gameObject().setActive(false);
    }
    gameObject().setActive(false);
}

void registerMeteorite(engine::TypeRegistry& registry) {
    registry.add<ShadowFeedBack>("ShadowFeedBack").field("TimeToScale", &ShadowFeedBack::TimeToScale);
    registry.add<Meteorite>("Meteorite")
        .field("speed", &Meteorite::speed)
        .field("explosionParticles", &Meteorite::explosionParticles)
        .field("explosion", &Meteorite::explosion)
        .field("shadow", &Meteorite::shadow);
}
