#pragma once
// The pose of one rig instance: per-bone local and rig-space transforms, per-slot colour and sprite.
// Evaluating an animation allocates nothing; all storage is sized when the pose is made.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/rig_data.hpp"

namespace engine {

/// What a slot shows this frame.
struct RigSlotState {
    glm::vec4 color{1.0f};
    int attachment = -1;  ///< index into the slot's attachments, -1 for none
};

/// A sprite's size in world units and its pivot as fractions from the bottom-left (0.5 0 = feet).
struct RigSpriteFrame {
    glm::vec2 size{0.0f, 0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
};

/// Finds a sprite's frame by name; returns false for an unknown sprite (it then adds nothing to bounds).
using RigSpriteLookup = std::function<bool(std::string_view sprite, RigSpriteFrame& frame)>;

/// An axis-aligned box in rig space.
struct RigBounds {
    glm::vec2 min{0.0f, 0.0f};
    glm::vec2 max{0.0f, 0.0f};
    bool empty = true;  ///< true when no visible sprite was found
};

class RigPose {
public:
    /// Makes a pose of the rig in its setup pose. The rig must not be null.
    explicit RigPose(std::shared_ptr<const RigData> rig);

    /// The rig this pose belongs to.
    [[nodiscard]] const RigData& rig() const { return *rig_; }

    /// Puts every bone and slot that is not overridden back into the setup pose, and updates world transforms.
    void setToSetupPose();
    /// Poses the rig at `time` seconds of `animation` (wrapped when looping, else clamped to 0..length),
    /// leaving overridden bones and slots as they are, then updates world transforms.
    void apply(const RigAnimation& animation, float time, bool loop);
    /// As above, by name; false (and the pose unchanged) when the rig has no such animation.
    bool apply(std::string_view animationName, float time, bool loop);
    /// Recomputes rig-space transforms from the local ones; call after writing overridden locals.
    void updateWorld();

    /// A bone's local transform as last posed or written.
    [[nodiscard]] const RigTransform& local(int bone) const { return locals_[index(bone)]; }
    /// A bone's transform in rig space (as of the last apply / updateWorld).
    [[nodiscard]] const Affine2& world(int bone) const { return worlds_[index(bone)]; }
    /// Takes a bone over from the animation and returns its local transform to write; it keeps what is
    /// written from frame to frame until released.
    RigTransform& overrideLocal(int bone);
    /// Moves an overridden bone so that its origin lands on `rigPoint` (rig space); updates world transforms.
    void setWorldPosition(int bone, glm::vec2 rigPoint);
    /// Hands a bone back to the animation; the next apply poses it again.
    void releaseOverride(int bone);
    /// Whether code holds this bone.
    [[nodiscard]] bool isOverridden(int bone) const { return boneOverride_[index(bone)] != 0; }

    /// What a slot shows.
    [[nodiscard]] const RigSlotState& slot(int slot) const { return slots_[slotIndex(slot)]; }
    /// The sprite a slot shows, or an empty view for none.
    [[nodiscard]] std::string_view slotSprite(int slot) const;
    /// Where a slot's sprite is drawn: its bone's rig-space transform after the slot's placement.
    [[nodiscard]] Affine2 slotTransform(int slot) const;
    /// Takes a slot over from the animation (colour and attachment stay as code writes them).
    RigSlotState& overrideSlot(int slot);
    /// Hands a slot back to the animation.
    void releaseSlotOverride(int slot);

    /// Box around every visible sprite (attachment set, alpha above 0) of the posed rig, in rig space.
    [[nodiscard]] RigBounds bounds(const RigSpriteLookup& lookup) const;

private:
    [[nodiscard]] size_t index(int bone) const;
    [[nodiscard]] size_t slotIndex(int slot) const;

    std::shared_ptr<const RigData> rig_;
    std::vector<RigTransform> locals_;
    std::vector<Affine2> worlds_;
    std::vector<unsigned char> boneOverride_;
    std::vector<RigSlotState> slots_;
    std::vector<unsigned char> slotOverride_;
};

/// Wraps (loop) or clamps a time into 0..length; a zero length gives 0.
[[nodiscard]] float rigAnimationTime(float time, float length, bool loop);

}  // namespace engine
