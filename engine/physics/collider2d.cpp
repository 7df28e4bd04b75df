/*
 * Keeps the component side of 2D colliders, their settings, local outlines and lifecycle, while
 * PhysicsService owns the Box2D fixtures. The enable, disable and destroy hooks report to the
 * service, whose record rec_ points at until removal clears it. Setters raise a version and queue
 * that record, and the next sync rebuilds the fixtures from outline(). Geometry queries go through
 * isOn(), which syncs first, so they see recent moves and settings.
 */
#include "engine/physics/collider2d.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_service.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace engine {

// rec_ stays null: with a shared record, the copy's destructor would remove the original's
// fixtures.
Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      isTrigger_(o.isTrigger_),
      offset_(o.offset_),
      depth_(o.depth_),
      friction_(o.friction_),
      bounciness_(o.bounciness_) {}

// The derived part is already destroyed here, so removal must not call outline(); it ends the
// pairs without exits.
Collider2D::~Collider2D() {
    // Normally gone in onDestroy; a collider freed without it must not leave a dangling record.
    if (rec_) physics_detail::forget(*rec_);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return gameObjectPtr() ? gameObject().getComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::compareTag(std::string_view tag) const { return gameObjectPtr() && gameObject().compareTag(tag); }

bool Collider2D::isOn() const {
    if (!gameObjectPtr()) return false;
    if (auto* s = PhysicsService::of(gameObject().world())) s->sync();
    // A record can be on without fixtures: a circle of radius 0 passes the scale check but gets no
    // shape.
    return rec_ && rec_->on && !rec_->fixtures.empty();
}

bool Collider2D::overlapPoint(Vec2 point) const {
    if (!isOn()) return false;
    // A concave polygon is held as several convex fixtures, so a hit in one is enough.
    for (const b2Fixture* f : rec_->fixtures)
        if (f->TestPoint(physics_detail::toB2(point))) return true;
    return false;
}

Rect Collider2D::bounds() const {
    if (!isOn()) return {};
    b2AABB box;
    // b2AABB starts uninitialised, so the first fixture seeds the box. Corners (1, 2) and (4, 6)
    // return x 1, y 2, width 3, height 4.
    bool first = true;
    for (const b2Fixture* f : rec_->fixtures) {
        b2AABB b;
        f->GetShape()->ComputeAABB(&b, f->GetBody()->GetTransform(), 0);
        if (first) box = b;
        else box.Combine(b);
        first = false;
    }
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x, box.upperBound.y - box.lowerBound.y};
}

void Collider2D::onEnable() { PhysicsService::install(gameObject().world()).colliderEnabled(*this); }

// Looks the service up without installing it: where there is none, there is no record to switch
// off.
void Collider2D::onDisable() {
    if (auto* s = PhysicsService::of(gameObject().world())) s->colliderDisabled(*this);
}

void Collider2D::onDestroy() {
    if (auto* s = PhysicsService::of(gameObject().world())) s->colliderDestroyed(*this);
}

void Collider2D::touchSettings() {
    // The version makes the built ShapeKey differ even when the geometry is equal, as after a
    // friction change; queueing alone would rebuild nothing.
    ++settingsVersion_;
    if (rec_) physics_detail::settingsChanged(*rec_);
}

Collider2D::Outline BoxCollider2D::outline() const {
    // Size (2, 1) gives x of -1 and 1, y of -0.5 and 0.5; the service applies offset, scale and
    // rotation later.
    const float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
    return {false, 0, {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}};
}

Collider2D::Outline CircleCollider2D::outline() const { return {true, radius_, {}}; }

PolygonCollider2D::PolygonCollider2D() : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

Collider2D::Outline PolygonCollider2D::outline() const { return {false, 0, points_}; }

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObjectPtr() : nullptr; }
Transform* Collision2D::transform() const {
    GameObject* g = gameObject();
    return g ? &g->transform() : nullptr;
}

void registerColliders(TypeRegistry& r) {
    // Writes use the setters, so a depth of -1 is stored as 0 and an existing record is queued for
    // rebuilding.
    r.add<Collider2D>("Collider2D")
        .property<bool>("isTrigger", [](const Collider2D& c) { return c.isTrigger(); },
                        [](Collider2D& c, bool v) { c.setIsTrigger(v); })
        .property<Vec2>("offset", [](const Collider2D& c) { return c.offset(); },
                        [](Collider2D& c, Vec2 v) { c.setOffset(v); })
        .property<float>("depth", [](const Collider2D& c) { return c.depth(); },
                         [](Collider2D& c, float v) { c.setDepth(v); })
        .property<float>("friction", [](const Collider2D& c) { return c.friction(); },
                         [](Collider2D& c, float v) { c.setFriction(v); })
        .property<float>("bounciness", [](const Collider2D& c) { return c.bounciness(); },
                         [](Collider2D& c, float v) { c.setBounciness(v); })
        .op("isOn", &Collider2D::isOn)
        .op("overlapPoint", &Collider2D::overlapPoint);
    r.add<BoxCollider2D>("BoxCollider2D")
        .base<Collider2D>()
        .property<Vec2>("size", [](const BoxCollider2D& c) { return c.size(); },
                        [](BoxCollider2D& c, Vec2 v) { c.setSize(v); });
    r.add<CircleCollider2D>("CircleCollider2D")
        .base<Collider2D>()
        .property<float>("radius", [](const CircleCollider2D& c) { return c.radius(); },
                         [](CircleCollider2D& c, float v) { c.setRadius(v); });
    r.add<PolygonCollider2D>("PolygonCollider2D")
        .base<Collider2D>()
        .property<std::vector<Vec2>>("points", [](const PolygonCollider2D& c) { return c.points(); },
                                     [](PolygonCollider2D& c, std::vector<Vec2> v) { c.setPoints(std::move(v)); });
}

}  // namespace engine
