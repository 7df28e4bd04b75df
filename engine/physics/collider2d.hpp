#pragma once
// 2D colliders: a shared base and the box, circle and polygon shapes. Shapes follow their
// object's transform (position, z rotation, x and y scale) into the physics world before every
// step and every query; a shape whose scale is 0 is off until it grows again.
#include <string_view>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Rigidbody2D;
class TypeRegistry;
namespace physics_detail {
struct ColliderRec;
}

class Collider2D : public Component {
public:
    Collider2D() = default;
    /// A copy keeps the settings, never the physics world's state.
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    /// Trigger areas report enter / stay / exit and push nothing; solid ones collide.
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t) { isTrigger_ = t; touchSettings(); }
    /// Shift of the shape's centre in the object's local units (scaled with the object).
    [[nodiscard]] Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o) { offset_ = o; touchSettings(); }
    /// Thickness along z for "3D" trigger shapes (centred on the object's z); 0 = flat, which
    /// meets every z. A pair of colliders that both have a depth touches only while their z
    /// ranges overlap too.
    [[nodiscard]] float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d < 0 ? 0 : d; touchSettings(); }
    [[nodiscard]] float friction() const { return friction_; }
    void setFriction(float f) { friction_ = f; touchSettings(); }
    [[nodiscard]] float bounciness() const { return bounciness_; }
    void setBounciness(float b) { bounciness_ = b; touchSettings(); }

    /// The body the shape moves with: on this object or the nearest ancestor; null = static.
    [[nodiscard]] Rigidbody2D* attachedRigidbody() const;
    /// Whether the shape takes part in the physics world right now (enabled, active, scale > 0).
    [[nodiscard]] bool isOn() const;
    /// Whether the world point lies inside the shape (false while the shape is off).
    [[nodiscard]] bool overlapPoint(Vec2 point) const;
    /// World-space bounds of the shape (empty while it is off).
    [[nodiscard]] Rect bounds() const;
    /// The tag of the collider's object (contacts compare tags: "NPC", "Item", "Player"...).
    [[nodiscard]] bool compareTag(std::string_view tag) const;
    /// Order of creation, used by queries that report in a stable order.
    [[nodiscard]] std::uint64_t creationOrder() const { return instanceId(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    [[nodiscard]] bool receivesContacts() const final { return false; }

    /// Shape outline in the object's local units before offset and scale (for the physics world).
    struct Outline {
        bool circle = false;
        float radius = 0;              ///< circles
        std::vector<Vec2> points;      ///< polygons, counter-clockwise or not
    };
    [[nodiscard]] virtual Outline outline() const = 0;
    /// Changes with every setting that shapes the collider in the physics world.
    [[nodiscard]] std::uint32_t settingsVersion() const { return settingsVersion_; }

protected:
    void touchSettings();

private:
    friend struct physics_detail::ColliderRec;
    friend class PhysicsService;
    bool isTrigger_ = false;
    Vec2 offset_{0, 0};
    float depth_ = 0;
    float friction_ = 0.4f;
    float bounciness_ = 0;
    std::uint32_t settingsVersion_ = 0;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    [[nodiscard]] Vec2 size() const { return size_; }
    void setSize(Vec2 s) {
        size_ = s;
        touchSettings();
    }
    [[nodiscard]] Outline outline() const override;

private:
    Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        touchSettings();
    }
    [[nodiscard]] Outline outline() const override;

private:
    float radius_ = 0.5f;
};

/// Any simple polygon (convex or not); concave outlines are split into triangles.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> p) {
        points_ = std::move(p);
        touchSettings();
    }
    [[nodiscard]] Outline outline() const override;

private:
    std::vector<Vec2> points_;
};

/// What a collision callback receives; built for each of the two objects in turn.
struct ContactPoint2D {
    Vec2 point{0, 0};
    Vec2 normal{0, 0};  ///< from the other collider towards this one
};
class Collision2D {
public:
    /// The other object's collider.
    Ref<Collider2D> collider;
    /// This object's own collider.
    Ref<Collider2D> otherCollider;
    /// The other object's body, if it has one.
    Ref<Rigidbody2D> rigidbody;
    /// World contact points (empty on exit).
    std::vector<ContactPoint2D> contacts;
    /// Velocity of this object's body relative to the other's at the moment of contact
    /// (zero on exit).
    Vec2 relativeVelocity{0, 0};

    /// The other collider's object (null once it is gone).
    [[nodiscard]] GameObject* gameObject() const;
    [[nodiscard]] Transform* transform() const;
};

void registerColliders(TypeRegistry& registry);

}  // namespace engine
