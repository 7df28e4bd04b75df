#pragma once
// The princess of the climber: her animation, her contacts and her fall. A coin she touches
// shrinks away and pays one coin; a chicken knocks her off the tower, freezes the game for a
// moment and throws her down out of sight, after which the controller starts the climb again.
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider2D;
class GameObject;
class ParticleSystem;
class SkeletonAnimation;
class TypeRegistry;
}  // namespace engine
class FollowCamera;
class GameControllerPrincessClimber;

namespace MgPrincessClimber {

class Princess : public engine::Behaviour {
public:
    static constexpr const char* TAG_CHICKEN = "NPC";
    static constexpr const char* TAG_COIN = "Item";
    static constexpr const char* KEY_COIN = "ObtainedCoin";
    static constexpr const char* POP = "pop";
    static constexpr const char* HIT = "hit";
    static constexpr const char* HURT = "hurt";
    static constexpr const char* FALL = "falling";
    static constexpr const char* CHICKEN = "chicken";

    /// From a chicken contact until the reset.
    bool IsHit = false;
    /// The main camera's follower.
    engine::Ref<FollowCamera> cameraFollow;
    /// Coin sparkle and hit burst (scene data).
    engine::Ref<engine::ParticleSystem> particleGetCoin;
    engine::Ref<engine::ParticleSystem> particleHit;
    engine::Ref<engine::SkeletonAnimation> spine;
    engine::Ref<GameControllerPrincessClimber> controller;

    /// Takes her animation, the controller and the camera's follower.
    void awake() override;
    void onTriggerEnter(engine::Collider2D& other) override;

    /// Sets an animation on track 0, looping or not.
    void SetAnimation(const std::string& Anim, bool Loop);
    /// Switches the camera's following on or off.
    void SetCameraFollow(bool on);
    /// Puts the camera's follower object at a position.
    void MoveCamera(engine::Vec3 position);

    engine::Sequence GettingHit();

private:
    void CollectCoin(engine::GameObject& coin);
    void HitByChicken(engine::GameObject& chicken);
    // Coins shrinking away after a touch: a second touch while one shrinks pays nothing.
    std::vector<engine::Ref<engine::GameObject>> collecting_;
};

void registerPrincess(engine::TypeRegistry& registry);

}  // namespace MgPrincessClimber
