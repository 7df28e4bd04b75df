#pragma once
// Private to engine/physics: the records that tie components to Box2D. Not a public header.
#include <cstdint>
#include <optional>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/math.hpp"
#include "engine/physics/physics_service.hpp"

namespace engine {
class Collider2D;
class GameObject;
class Rigidbody2D;
}  // namespace engine

namespace engine::physics_detail {

/// A 2D pose taken from a transform: position, angle about z (degrees), x and y scale.
struct Pose2D {
    Vec2 position{0, 0};
    float angle = 0;
    Vec2 scale{1, 1};
};

struct Watch;

struct BodyRec {
    PhysicsService::Impl* owner = nullptr;
    std::uint64_t seq = 0;  ///< place among the bodies (syncs go in this order)
    Watch* watch = nullptr;
    bool massQueued = false;
    bool moveQueued = false;  ///< listed among the bodies with a move for the next step
    Rigidbody2D* rb = nullptr;
    b2Body* body = nullptr;
    bool on = false;
    std::uint64_t poseSeen = ~0ull;
    bool massDirty = true;
    std::optional<Vec2> movePosition;
    std::optional<float> moveRotation;
    // Kept around a step: velocities to restore after a move.
    b2Vec2 savedVelocity{0, 0};
    float savedAngularVelocity = 0;
};

/// Everything that decides the shape built into Box2D; a difference means a rebuild.
struct ShapeKey {
    Vec2 relPosition{0, 0};
    float relAngle = 0;
    Vec2 scale{1, 1};
    std::uint32_t settings = 0;
    bool valid = false;
    [[nodiscard]] bool same(const ShapeKey& o) const;
};

struct alignas(64) ColliderRec {
    // What every step reads, first and together (one cache line).
    std::uint64_t order = 0;
    Collider2D* collider = nullptr;
    GameObject* object = nullptr;  // the collider's, for good
    BodyRec* attached = nullptr;  // null: the collider's own static body
    float zMin = 0, zMax = 0;
    std::uint32_t pairsEnded = 0;  ///< bumps whenever it leaves pairs
    bool on = false;
    bool hasDepth = false;
    bool trigger = false;  ///< as its fixtures were built (sensors)
    bool gone = false;     ///< removed; kept only until the running dispatch ends
    bool changedQueued = false;
    // The rest is for syncs and rebuilds.
    PhysicsService::Impl* owner = nullptr;
    std::uint64_t seq = 0;  ///< place among the colliders (syncs go in this order)
    Watch* watch = nullptr;
    b2Body* ownBody = nullptr;
    std::vector<b2Fixture*> fixtures;
    std::uint64_t poseSeen = ~0ull;
    std::uint64_t epochSeen = ~0ull;
    ShapeKey built;
    [[nodiscard]] b2Body* body() const { return attached ? attached->body : ownBody; }
};

/// Drops a record whose component is being freed (no callbacks, no access to its object).
void forget(ColliderRec& r);
void forget(BodyRec& r);
/// A setting that shapes the collider changed: the next sync rebuilds it.
void settingsChanged(ColliderRec& r);
/// The body's mass must be worked out again at the next sync.
void massChanged(BodyRec& r);
/// The body has a move for the next step (`movePosition` or `moveRotation` was set).
void moveQueued(BodyRec& r);

/// The record a fixture belongs to.
inline ColliderRec* recOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer);
}

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

}  // namespace engine::physics_detail
