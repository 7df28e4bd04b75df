/*
 * Moves an object onto a named bone by registering follow() as a constraint on the skeleton found
 * when enabled, and withdraws it when disabled.
 */
#include "engine/anim/bone_follower.hpp"

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace engine {

// following_ and constraint_ are not copied: they are the source's registration, and a copy
// holding them would remove the source's constraint in its first detach().
BoneFollower::BoneFollower(const BoneFollower& o)
    : Component(o), skeleton(o.skeleton), bone(o.bone), followRotation(o.followRotation) {}

void BoneFollower::onEnable() {
    detach();
    SkeletonAnimation* s = skeleton.get();
    // An explicit skeleton wins, then the nearest from the parent upwards; this object's own comes
    // last.
    if (!s && gameObject().parent()) s = gameObject().parent()->getComponentInParent<SkeletonAnimation>();
    if (!s) s = gameObject().getComponent<SkeletonAnimation>();
    if (!s) return;
    following_ = s;
    constraint_ = s->addConstraint([this](SkeletonAnimation&) { follow(); }, this);
    follow();
}

void BoneFollower::onDisable() { detach(); }

void BoneFollower::detach() {
    // An id of 0 means no constraint, so a repeated detach() does nothing.
    if (SkeletonAnimation* s = following_.get(); s && constraint_) s->removeConstraint(constraint_);
    following_ = nullptr;
    constraint_ = 0;
}

void BoneFollower::follow() {
    SkeletonAnimation* s = following_.get();
    if (!s || !s->pose() || !s->hasBone(bone)) return;
    Transform& t = transform();
    t.setPosition(s->boneWorldPosition(bone));
    if (followRotation) {
        // The bone turns in the rig's plane: about the skeleton object's own z axis.
        const float rigTurn = s->pose()->world(s->rigData()->findBone(bone)).rotationDeg();
        t.setRotation(s->transform().rotation() * eulerToQuat({0, 0, rigTurn}));
    }
}

void registerBoneFollower(TypeRegistry& registry) {
    registry.add<BoneFollower>("BoneFollower")
        .field("skeleton", &BoneFollower::skeleton)
        .field("bone", &BoneFollower::bone)
        .field("followRotation", &BoneFollower::followRotation)
        .op("Follow", &BoneFollower::follow);
}

}  // namespace engine
