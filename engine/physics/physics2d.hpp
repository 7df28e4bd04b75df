#pragma once
// Queries of the 2D physics world. Every query first brings moved transforms into the world.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider2d.hpp"

namespace engine {

class World;

/// What a point or ray query found: a collider, or nothing.
struct RaycastHit2D {
    Ref<Collider2D> collider;
    Vec2 point{0, 0};

    explicit operator bool() const { return static_cast<bool>(collider); }
    /// The hit collider's object, or nullptr.
    [[nodiscard]] GameObject* gameObject() const { return collider ? collider->gameObjectPtr() : nullptr; }
    [[nodiscard]] Transform* transform() const;
};

struct Physics2D {
    /// The layer that point queries and press notices skip ("Ignore Raycast").
    static constexpr int kIgnoreRaycastLayer = 2;
    /// Every layer but kIgnoreRaycastLayer.
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
    /// Length of one fixed step in seconds.
    static constexpr float kFixedStep = 0.02f;

    /// The collider containing the point (triggers count). Where several do, the one drawn on
    /// top wins: the sorting of the first Drawable on the collider's object or its nearest
    /// ancestor (none counts as "Default", order 0), then the nearer z (smaller, the cameras
    /// look along +z), then the later created.
    static Collider2D* overlapPoint(World& world, Vec2 point, std::uint32_t layerMask = kDefaultRaycastLayers);
    /// The zero-length ray-cast the game uses: overlapPoint as a hit result.
    static RaycastHit2D raycastPoint(World& world, Vec2 point, std::uint32_t layerMask = kDefaultRaycastLayers);
    /// Every collider overlapping the circle (triggers count), in creation order.
    static std::vector<Collider2D*> overlapCircleAll(World& world, Vec2 center, float radius,
                                                     std::uint32_t layerMask = kDefaultRaycastLayers);
    /// World gravity (default (0, -9.81) units per second squared).
    static Vec2 gravity(World& world);
    static void setGravity(World& world, Vec2 g);
};

}  // namespace engine
