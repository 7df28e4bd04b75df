#pragma once
// The 2D physics world of one engine World, over Box2D. Each fixed step (step 2 of the frame):
// moved transforms and changed shapes go into the world, the world steps 0.02 s, bodies write
// their poses back, then contact callbacks go out in a deterministic order:
//   exits, then enters, then stays, each by pair (the earlier-created collider first); each event
//   reaches every component of the first collider's object, then of the second's.
// Enter and exit are kept per pair of colliders; stay follows on every later step of the pair.
// Trigger pairs are found by the layer itself (so kinematic and static pairs count too);
// solid collisions come from Box2D. A collider that goes off (disabled, its object inactive or
// destroyed, its body not simulated, scale 0) leaves its pairs with exits: at once when it is
// switched off outside a callback, after the running callbacks when inside one. Objects that go
// away with their whole scene get no exits.
#include <memory>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/world.hpp"

namespace engine {

class Collider2D;
class Rigidbody2D;

class PhysicsService : public Service {
public:
    explicit PhysicsService(World& world);
    ~PhysicsService() override;
    PhysicsService(const PhysicsService&) = delete;
    PhysicsService& operator=(const PhysicsService&) = delete;

    /// The world's physics service, or nullptr when none is installed.
    static PhysicsService* of(World& world);
    /// Installs a physics service in `world` unless it has one; returns it.
    static PhysicsService& install(World& world);

    void fixedStep() override;
    void objectDestroyed(GameObject& object) override;

    /// Brings moved transforms, activity and shape changes into the physics world.
    void sync();
    /// One step of `dt` seconds with its contact callbacks (fixedStep uses 0.02 s).
    void step(float dt);

    [[nodiscard]] Vec2 gravity() const;
    void setGravity(Vec2 g);

    /// See Physics2D::overlapPoint.
    Collider2D* overlapPoint(Vec2 point, std::uint32_t layerMask);
    /// See Physics2D::overlapCircleAll.
    std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask);

    /// Pairs touching now (triggers and collisions), for tests and diagnostics.
    [[nodiscard]] std::size_t pairCount() const;

    // Used by the components.
    void colliderEnabled(Collider2D& c);
    void colliderDisabled(Collider2D& c);
    void colliderDestroyed(Collider2D& c);
    void bodyEnabled(Rigidbody2D& rb);
    void bodyDisabled(Rigidbody2D& rb);
    void bodyDestroyed(Rigidbody2D& rb);
    /// A setting of the body changed (type, constraints, simulated...): apply it now.
    void bodySettingsChanged(Rigidbody2D& rb);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
