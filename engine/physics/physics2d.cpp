/*
 * Forwards static physics queries and gravity access to the world's PhysicsService, installing it
 * on first use, so a call works before any collider has been enabled.
 */
#include "engine/physics/physics2d.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/physics_service.hpp"

namespace engine {

Transform* RaycastHit2D::transform() const {
    GameObject* g = gameObject();
    return g ? &g->transform() : nullptr;
}

Collider2D* Physics2D::overlapPoint(World& world, Vec2 point, std::uint32_t layerMask) {
    return PhysicsService::install(world).overlapPoint(point, layerMask);
}

RaycastHit2D Physics2D::raycastPoint(World& world, Vec2 point, std::uint32_t layerMask) {
    RaycastHit2D hit;
    if (Collider2D* c = overlapPoint(world, point, layerMask)) {
        hit.collider = Ref<Collider2D>(c);
        // Set only on a hit: a miss keeps (0, 0), which is also a valid point, so callers must
        // test the hit itself.
        hit.point = point;
    }
    return hit;
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(World& world, Vec2 center, float radius, std::uint32_t layerMask) {
    return PhysicsService::install(world).overlapCircleAll(center, radius, layerMask);
}

Vec2 Physics2D::gravity(World& world) { return PhysicsService::install(world).gravity(); }
// The installed service is reused by later colliders, so gravity set early still holds.
void Physics2D::setGravity(World& world, Vec2 g) { PhysicsService::install(world).setGravity(g); }

}  // namespace engine
