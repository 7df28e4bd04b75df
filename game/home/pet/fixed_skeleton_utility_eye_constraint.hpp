#pragma once
// The pet's eyes follow a point: after each pose of the skeleton, every eye bone (the pupils)
// moves a short way from its rest place towards the target, no faster than `speed`. Sits on an
// object that follows the head bone, so the rest places (kept in this object's space) ride along
// with the head. Registered with the skeleton only while the component is active.
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class FixedSkeletonUtilityEyeConstraint : public engine::Behaviour {
public:
    // Scene data
    /// The skeleton whose bones move; none = the nearest one on this object or its parents.
    engine::Ref<engine::SkeletonAnimation> skeleton;
    /// The eye bones, by name ("pupil_l", "pupil_r").
    std::vector<std::string> eyes;
    /// How far an eye may move from its rest place, in world units.
    float radius = 0.5f;
    /// The followed object; may be none.
    engine::Ref<engine::Transform> target;
    /// Maximum eye movement in world units per second.
    float speed = 10.f;

    // Run-time state
    /// The followed point (copied from target while there is one).
    engine::Vec3 targetPosition{0, 0, 0};
    /// Rest places of the eyes, in this object's space.
    std::vector<engine::Vec3> origins;
    /// Centre of the rest places, in this object's space.
    engine::Vec3 centerPoint{0, 0, 0};

    FixedSkeletonUtilityEyeConstraint() = default;
    /// A copy keeps the settings and the rest places; it registers itself when enabled.
    FixedSkeletonUtilityEyeConstraint(const FixedSkeletonUtilityEyeConstraint& o);

    void onEnable() override;
    void onDisable() override;
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// Moves the eyes one frame's way towards the target (run by the skeleton after each pose).
    void DoUpdate();

private:
    /// The eyes' rest places from the rig's setup pose, so an animation that moves the pupils
    /// (hungry looks down) at the first pose does not shift them for good.
    void TakeOrigins(engine::SkeletonAnimation& s);
    void detach();
    engine::Ref<engine::SkeletonAnimation> following_;
    int constraint_ = 0;
};

void registerFixedSkeletonUtilityEyeConstraint(engine::TypeRegistry& registry);
