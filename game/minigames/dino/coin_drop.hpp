#pragma once
// The meteorite dodge's coin: it falls from the sky, hops once where it lands, and lies on the
// ground for 3 s after that first landing before it vanishes in a puff. The dinosaur collects
// it by touching it at any time, even in the air.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
class ParticleSystem;
class Rigidbody2D;
class TypeRegistry;
}  // namespace engine
class AnimateGameObject;

class CoinDrop : public engine::Behaviour {
public:
    // Scene data
    engine::Ref<engine::ParticleSystem> particleGetCoin;
    engine::Ref<engine::ParticleSystem> particleDisappear;
    // Taken from the coin's own object
    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<AnimateGameObject> animateGameObject;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onTriggerEnter(engine::Collider2D& other) override;

    engine::Sequence DisappearCoin();

private:
    void pauseIdle();
    /// The landing hop, held so that a coin taken mid-hop is not moved by it later.
    engine::Tween hop_;
};

void registerMeteoriteCoinDrop(engine::TypeRegistry& registry);
