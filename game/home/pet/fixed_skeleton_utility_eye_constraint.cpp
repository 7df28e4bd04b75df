/*
 * Turns the gaze by moving the eye bones from a constraint run by the skeleton. onEnable hooks
 * DoUpdate in and detach takes it out, with following_ and constraint_ remembering the hook.
 * DoUpdate has TakeOrigins store the rest places when they are missing, then gives all eyes one
 * shared offset towards the target and steps each bone to its own goal.
 */
#include "game/home/pet/fixed_skeleton_utility_eye_constraint.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

using engine::Vec3;

// following_ and constraint_ are left out: they belong to the original's registration, and a copy
// holding them could remove it on detach.
FixedSkeletonUtilityEyeConstraint::FixedSkeletonUtilityEyeConstraint(const FixedSkeletonUtilityEyeConstraint& o)
    : Behaviour(o),
      skeleton(o.skeleton),
      eyes(o.eyes),
      radius(o.radius),
      target(o.target),
      speed(o.speed),
      targetPosition(o.targetPosition),
      origins(o.origins),
      centerPoint(o.centerPoint) {}

void FixedSkeletonUtilityEyeConstraint::onEnable() {
    detach();
    engine::SkeletonAnimation* s = skeleton.get();
    if (!s) s = gameObject().getComponentInParent<engine::SkeletonAnimation>();
    if (!s) return;
    // Remembered apart from skeleton, so detach reaches the right one even if that field changes
    // meanwhile.
    following_ = s;
    constraint_ = s->addConstraint([this](engine::SkeletonAnimation&) { DoUpdate(); }, this);
}

void FixedSkeletonUtilityEyeConstraint::onDisable() { detach(); }

void FixedSkeletonUtilityEyeConstraint::detach() {
    if (engine::SkeletonAnimation* s = following_.get(); s && constraint_) s->removeConstraint(constraint_);
    following_ = nullptr;
    constraint_ = 0;
}

void FixedSkeletonUtilityEyeConstraint::TakeOrigins(engine::SkeletonAnimation& s) {
    origins.clear();
    const engine::RigData* rig = s.rigData();
    engine::Transform& self = transform();
    bool first = true;
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    for (const std::string& eye : eyes) {
        Vec3 rest = s.boneWorldPosition(eye);
        const int i = rig ? rig->findBone(eye) : -1;
        if (i >= 0) {
            const engine::RigBone& b = rig->bones[static_cast<std::size_t>(i)];
            // The setup position is relative to the parent bone, so the parent's matrix takes it
            // to the world; a root bone uses the skeleton's own transform.
            const engine::Mat4 parent = b.parent >= 0
                                            ? s.boneToWorld(rig->bones[static_cast<std::size_t>(b.parent)].name)
                                            : s.transform().localToWorld();
            rest = Vec3(parent * engine::Vec4(b.setup.position.x, b.setup.position.y, 0.f, 1.f));
        }
        const Vec3 local = self.inverseTransformPoint(rest);
        origins.push_back(local);
        if (first) {
            lo = hi = local;
            first = false;
        } else {
            lo = glm::min(lo, local);
            hi = glm::max(hi, local);
        }
    }
    // Middle of the box round the rest places: eyes at x -1 and 3 give 1.
    centerPoint = (lo + hi) * 0.5f;
}

void FixedSkeletonUtilityEyeConstraint::DoUpdate() {
    engine::SkeletonAnimation* s = following_.get();
    if (!s || !s->pose() || eyes.empty()) return;
    // Clearing origins makes the next run take the rest places again.
    if (origins.size() != eyes.size()) TakeOrigins(*s);
    if (engine::Transform* t = target.get()) targetPosition = t->position();

    engine::Transform& self = transform();
    // The eyes move in the picture's plane: how near or far along the view a target sits
    // should not shorten the look.
    Vec3 d = targetPosition - self.transformPoint(centerPoint);
    d.z = 0;
    const float len = glm::length(d);
    // Beyond one unit the look has full strength, nearer it fades: with radius 0.5, a target 0.4
    // away moves the eyes 0.2, one 3 away moves them 0.5.
    if (len > 1.f) d /= len;
    // At speed 10 and a 0.02 s frame this is 0.2 units; a negative speed holds the eyes still.
    const float step = std::max(0.f, speed * world().time().deltaTime());
    for (std::size_t i = 0; i < eyes.size(); ++i) {
        const Vec3 goal = self.transformPoint(origins[i]) + d * radius;
        const Vec3 now = s->boneWorldPosition(eyes[i]);
        Vec3 delta = goal - now;
        delta.z = 0;
        const float dist = glm::length(delta);
        // Lands exactly on a goal within reach, which also keeps a zero distance out of the
        // division.
        const Vec3 next = dist <= step || dist <= 0.f ? now + delta : now + delta * (step / dist);
        s->setBoneWorldPosition(eyes[i], next);
    }
}

void registerFixedSkeletonUtilityEyeConstraint(engine::TypeRegistry& r) {
    r.add<FixedSkeletonUtilityEyeConstraint>("FixedSkeletonUtilityEyeConstraint")
        .field("skeleton", &FixedSkeletonUtilityEyeConstraint::skeleton)
        .field("eyes", &FixedSkeletonUtilityEyeConstraint::eyes)
        .field("radius", &FixedSkeletonUtilityEyeConstraint::radius)
        .field("target", &FixedSkeletonUtilityEyeConstraint::target)
        .field("targetPosition", &FixedSkeletonUtilityEyeConstraint::targetPosition)
        .field("speed", &FixedSkeletonUtilityEyeConstraint::speed)
        .field("origins", &FixedSkeletonUtilityEyeConstraint::origins)
        .field("centerPoint", &FixedSkeletonUtilityEyeConstraint::centerPoint)
        .op("DoUpdate", &FixedSkeletonUtilityEyeConstraint::DoUpdate);
}
