#pragma once
// The flying coin pickup that most minigames pay out. The controller takes an inactive copy
// from the pool under "coin", places it and activates it; the coin then runs by itself: it is
// thrown up with a random sideways speed, flies freely for 0.6 s, homes in on TargetCoin (a
// point on the coin counter) and, once close enough, is collected there: it shrinks on the
// counter, plays "collect" and, by variant, tells its controller at once or 0.25 s later.
// Each minigame's CoinDrop derives from this and fills in the variant's choices.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class ParticleSystem;
class Rigidbody2D;
class Transform;
class TypeRegistry;
}  // namespace engine

class CoinDropBase : public engine::Behaviour {
public:
    /// Seconds of free flight before the coin turns towards the counter.
    static constexpr float timeStartFollow = 0.6f;

    /// Half-width of the random sideways launch speed.
    float velocity = 2;
    /// Base speed of the flight to the counter, units per second.
    float velocityFollowPlayer = 12;

    /// Where the coin flies (set in the scene data).
    engine::Ref<engine::Transform> TargetCoin;
    /// Played where the coin is collected (set in the scene data).
    engine::Ref<engine::ParticleSystem> particleGetCoin;
    /// The coin's own body, looked up on the first activation.
    engine::Ref<engine::Rigidbody2D> rb;
    /// The parent the coin had when it was created (the pool's parent).
    engine::Ref<engine::Transform> originalparent;
    /// The speed drawn for the current flight to the counter.
    float followSpeed = 0;

    void awake() override;
    /// The launch: each activation throws the coin anew.
    void onEnable() override;

protected:
    /// Distance to the target (x and y only) at which the coin is collected.
    [[nodiscard]] virtual float distanceToGet() const = 0;
    /// Half-width of the random change of the flight speed.
    [[nodiscard]] virtual float followJitter() const { return 2.5f; }
    /// Whether activation first stops the tweens on the coin (the shrink of a last collection).
    [[nodiscard]] virtual bool killsTweensOnLaunch() const { return false; }
    /// Called in the frame of arrival, after "collect".
    virtual void onArrived() {}
    /// Called 0.25 s after arrival; deactivates the coin by default.
    virtual void onCollected();

    /// Puts the coin back under the parent it had when it was created.
    void backToOriginalParent();
    /// The free flight, the homing and the collection.
    engine::Sequence WaitingFollow();

    friend void registerCoinDropBase(engine::TypeRegistry&);
};

void registerCoinDropBase(engine::TypeRegistry& registry);
