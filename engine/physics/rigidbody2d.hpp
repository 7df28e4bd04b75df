#pragma once
// A 2D physics body. The colliders on its object and on descendants without a body of their own
// move with it. Game code may still move the object's transform: the body follows before the
// next step (a teleport); after each step the body's pose is written back to the transform.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class TypeRegistry;
namespace physics_detail {
struct BodyRec;
}

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Bit flags; FreezeRotation is what drags use.
enum class RigidbodyConstraints2D : int {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePosition = 3,
    FreezeRotation = 4,
    FreezeAll = 7,
};
inline RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasFlag(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class ForceMode2D { Force = 0, Impulse = 1 };

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    /// A copy keeps the settings and the velocities, never the physics world's state.
    Rigidbody2D(const Rigidbody2D& o);
    ~Rigidbody2D() override;

    [[nodiscard]] RigidbodyType2D bodyType() const { return type_; }
    void setBodyType(RigidbodyType2D t);
    [[nodiscard]] bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    [[nodiscard]] float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    /// Mass in kilograms (not derived from the shapes' areas).
    [[nodiscard]] float mass() const { return mass_; }
    void setMass(float m);
    /// Linear and angular damping.
    [[nodiscard]] float drag() const { return drag_; }
    void setDrag(float d);
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);

    /// World units per second.
    [[nodiscard]] Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    [[nodiscard]] float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// The body's position (the object's world x and y).
    [[nodiscard]] Vec2 position() const;
    /// Teleports the body (and its object) at once.
    void setPosition(Vec2 p);
    /// The body's angle in degrees about z.
    [[nodiscard]] float rotation() const;
    /// Turns the body (and its object) at once.
    void setRotation(float degrees);

    [[nodiscard]] RigidbodyConstraints2D constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints2D c);
    [[nodiscard]] bool freezeRotation() const { return hasFlag(constraints_, RigidbodyConstraints2D::FreezeRotation); }
    void setFreezeRotation(bool f);

    /// Off: the body and all its colliders leave the physics world (their pairs end with exits).
    [[nodiscard]] bool simulated() const { return simulated_; }
    void setSimulated(bool s);

    [[nodiscard]] bool isSleeping() const;
    [[nodiscard]] bool isAwake() const { return !isSleeping(); }
    /// Puts the body to sleep (its velocities become 0) until something wakes it.
    void sleep();
    void wakeUp();

    /// Moves the body to `p` during the next step (kinematic bodies sweep there exactly).
    void movePosition(Vec2 p);
    /// Turns the body to `degrees` during the next step.
    void moveRotation(float degrees);
    void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    [[nodiscard]] bool receivesContacts() const final { return false; }

private:
    friend struct physics_detail::BodyRec;
    friend class PhysicsService;
    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    Vec2 velocity_{0, 0};          // kept while there is no body in the world
    float angularVelocity_ = 0;    // degrees per second
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    bool simulated_ = true;
    bool sleepRequested_ = false;
    physics_detail::BodyRec* rec_ = nullptr;
};

void registerRigidbody2D(TypeRegistry& registry);

}  // namespace engine

ENGINE_ENUM_NAMES(engine::RigidbodyType2D, {"Dynamic", engine::RigidbodyType2D::Dynamic},
                  {"Kinematic", engine::RigidbodyType2D::Kinematic}, {"Static", engine::RigidbodyType2D::Static});
