/*
 * Each activation restarts the splash mark: onEnable resets the colour, rolls a new angle and
 * size, and starts the sequence that fades the mark and then deactivates its object. That
 * deactivation is what lets GetSplashEffect hand the mark out again.
 */
#include "game/minigames/duck/tomato_splash.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"

namespace MgPetDuck {

namespace {
const engine::Color kFresh{1, 0, 0, 0.5f};
const engine::Color kGone{1, 0, 0, 0};
}  // namespace

void TomatoSplash::onEnable() {
    if (splashParticle) splashParticle->stop();
    if (spriteSplash) {
        // A fade left over from an earlier use would go on writing the colour, so it is killed
        // before the reset.
        engine::tween::kill(spriteSplash.get());
        spriteSplash->color = kFresh;
    }
    engine::Random& random = world().random();
    transform().setEulerAngles({0, 0, static_cast<float>(random.range(0, 300))});
    const float s = random.range(0.35f, 0.6f);
    transform().setLocalScale({s, s, s});
    startSequence(DesapearSplash(), "DesapearSplash");
}

engine::Sequence TomatoSplash::DesapearSplash() {
    if (splashParticle) splashParticle->play();
    if (engine::SpriteRenderer* sprite = spriteSplash.get())
        engine::tween::color(
            sprite, [sprite] { return sprite->color; }, [sprite](engine::Color c) { sprite->color = c; }, kGone,
            TimeinScene);
    // Fade and wait both last TimeinScene, so the object goes off as the alpha gets from 0.5 to 0.
    co_await engine::wait(TimeinScene);
    gameObject().setActive(false);
}

void registerTomatoSplash(engine::TypeRegistry& registry) {
    registry.add<TomatoSplash>("MgPetDuck::TomatoSplash")
        .field("TimeinScene", &TomatoSplash::TimeinScene)
        .field("spriteSplash", &TomatoSplash::spriteSplash)
        .field("splashParticle", &TomatoSplash::splashParticle);
}

}  // namespace MgPetDuck
