#pragma once
// One splash mark of the duck shoot: a red splat at a random angle and size that fades out
// over TimeinScene seconds with a burst of droplets, then frees itself for the next throw.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine

namespace MgPetDuck {

class TomatoSplash : public engine::Behaviour {
public:
    /// Seconds the mark stays (scene data).
    float TimeinScene = 2;
    engine::Ref<engine::SpriteRenderer> spriteSplash;
    engine::Ref<engine::ParticleSystem> splashParticle;

    void onEnable() override;

    engine::Sequence DesapearSplash();
};

void registerTomatoSplash(engine::TypeRegistry& registry);

}  // namespace MgPetDuck
