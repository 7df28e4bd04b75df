#pragma once
// A falling meteorite and its landing shadow. The meteorite drops straight down; on the ground
// it explodes and takes its shadow away. The shadow grows from a quarter of its size to its
// full size in the time a meteorite takes to land, then goes back to the pool.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

class ShadowFeedBack : public engine::Behaviour {
public:
    /// Seconds from appearance to full size.
    float TimeToScale = 2.f;

    void onEnable() override;
    void onDisable() override;

    engine::Sequence Scale();
};

class Meteorite : public engine::Behaviour {
public:
    /// Falling speed, units per second (template data).
    float speed = 6.f;
    // Given by the spawner
    engine::Ref<engine::ParticleSystem> explosionParticles;
    engine::Ref<engine::AudioSource> explosion;
    engine::Ref<ShadowFeedBack> shadow;

    void update() override;
    void onTriggerEnter(engine::Collider2D& other) override;
};

/// Moves a shared effect to a point and plays it from the start (off, move, on, play).
void playEffectAt(engine::ParticleSystem& effect, engine::Vec3 at);

void registerMeteorite(engine::TypeRegistry& registry);
