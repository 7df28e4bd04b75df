#pragma once
// Keeps its object on a bone of a skeleton: an accessory on the pet's head, or the object an eye
// constraint sits on. Placed after each pose update, before the skeleton's later constraints and
// before lateUpdate, so code that reads the object later in the frame sees this frame's bone.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class SkeletonAnimation;
class TypeRegistry;

class BoneFollower : public Component {
public:
    /// The skeleton to follow; none = the nearest one on this object or its parents.
    Ref<SkeletonAnimation> skeleton;
    /// Name of the bone.
    std::string bone;
    /// Also turn with the bone (the object's own scale is left alone).
    bool followRotation = true;

    BoneFollower() = default;
    BoneFollower(const BoneFollower& o);

    void onEnable() override;
    void onDisable() override;
    [[nodiscard]] bool receivesFrameCalls() const override { return false; }

    /// Moves the object onto the bone now (done by itself after each pose update).
    void follow();

private:
    void detach();
    Ref<SkeletonAnimation> following_;
    int constraint_ = 0;
};

void registerBoneFollower(TypeRegistry& registry);

}  // namespace engine
