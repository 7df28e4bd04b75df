#pragma once
// A skeletal animation on an object: the animation on track 0, its clock, time scale and tint,
// the rig's pose (bones readable and writable as transforms), constraints, and its drawing.
//
// Each frame: update() advances track 0 (and fires onComplete); then, in the tween phase after
// every update, sequence and tween of the frame, AnimationService poses the rig at the track's
// time and runs the constraints; lateUpdate code sees the finished pose; rendering draws it.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/rig_pose.hpp"
#include "engine/base/math.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/drawable.hpp"

namespace engine {

class TypeRegistry;
class TextureCache;
struct SpriteFrame;

class SkeletonAnimation : public Drawable {
public:
    /// Code that adjusts bones after each pose update (the pet's eyes).
    using Constraint = std::function<void(SkeletonAnimation&)>;

    /// Name of the rig in data/rigs (without ".json"); loaded when the component wakes.
    std::string rig;
    /// Animation started when the component wakes ("" = none).
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.f;
    /// Tint of the whole skeleton (multiplies each slot's colour).
    Color color = Color::white();

    SkeletonAnimation() = default;
    /// A copy keeps the rig, the track and the pose; constraints stay with the original.
    SkeletonAnimation(const SkeletonAnimation& o);

    void awake() override;
    void update() override;

    /// Sets `name` on a track, replacing what plays there at once (only track 0 is drawn).
    void setAnimation(int track, std::string_view name, bool loop);
    /// Name of the animation on the track ("" when none).
    [[nodiscard]] const std::string& currentAnimation(int track = 0) const;
    [[nodiscard]] bool isLooping(int track = 0) const;
    /// Seconds into the current animation of the track.
    [[nodiscard]] float trackTime(int track = 0) const;
    /// True once a non-looping animation has reached its end.
    [[nodiscard]] bool isComplete(int track = 0) const;
    /// Length in seconds of an animation of the rig; 0 when it has none of that name.
    [[nodiscard]] float animationLength(std::string_view name) const;
    [[nodiscard]] bool hasAnimation(std::string_view name) const;
    /// How many times an animation was set (a restart counts).
    [[nodiscard]] int setCount() const { return setCount_; }

    /// Uses this rig (tests and code-built objects); replaces what `rig` named and resets the pose.
    void setRigData(std::shared_ptr<const RigData> data);
    [[nodiscard]] const RigData* rigData() const { return data_.get(); }
    /// Lengths for animations when there is no rig (tests).
    void setAnimationLength(const std::string& name, float seconds) { lengths_[name] = seconds; }

    /// Told when a non-looping animation ends, and at each loop of a looping one.
    EventList<const std::string&> onComplete;

    // ---- pose
    /// Poses the rig at track 0's time, then runs the constraints. The frame does this once
    /// (AnimationService); call it yourself only to see a change of animation before then.
    void updatePose();
    /// The pose, or nullptr while there is no rig.
    [[nodiscard]] const RigPose* pose() const { return pose_ ? &*pose_ : nullptr; }
    [[nodiscard]] RigPose* pose() { return pose_ ? &*pose_ : nullptr; }
    /// Whether the rig has a bone of that name.
    [[nodiscard]] bool hasBone(std::string_view bone) const;

    /// A bone's origin in world space (the object's position when there is no such bone).
    [[nodiscard]] Vec3 boneWorldPosition(std::string_view bone) const;
    /// Moves a bone so that it shows at a world point (its depth along the view is ignored); the
    /// bone then keeps that place relative to its parent, frame after frame, until released.
    void setBoneWorldPosition(std::string_view bone, Vec3 worldPoint);
    /// A bone's rotation in world space, degrees about z.
    [[nodiscard]] float boneWorldRotation(std::string_view bone) const;
    /// A bone's placement in world space (for objects that follow a bone).
    [[nodiscard]] Mat4 boneToWorld(std::string_view bone) const;
    /// A bone's local transform (relative to its parent bone) as last posed or written.
    [[nodiscard]] RigTransform boneLocal(std::string_view bone) const;
    /// Writes a bone's local transform; it is held from frame to frame until released.
    void setBoneLocal(std::string_view bone, const RigTransform& local);
    /// Hands a bone written by code back to the animation.
    void releaseBone(std::string_view bone);

    // ---- constraints
    /// Runs `fn` after each pose update, in the order added. With an owner, it is skipped while
    /// the owner is inactive or disabled and dropped once the owner is destroyed. Returns an id.
    int addConstraint(Constraint fn, Component* owner = nullptr);
    /// Stops calling a constraint (safe from inside a constraint).
    void removeConstraint(int id);
    [[nodiscard]] std::size_t constraintCount() const;

    // ---- drawing
    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;

private:
    struct Track {
        std::string animation;
        bool loop = false;
        float time = 0;
        bool complete = false;
    };
    struct ConstraintEntry {
        int id;
        Constraint fn;
        bool owned;
        Ref<Component> owner;
    };
    int boneIndex(std::string_view bone) const;
    const SpriteFrame* slotFrame(TextureCache& cache, int slot, int attachment);

    Track track0_;
    std::shared_ptr<const RigData> data_;
    std::unordered_map<std::string, float> lengths_;
    int setCount_ = 0;

    std::optional<RigPose> pose_;
    const RigAnimation* posedAnimation_ = nullptr;  // resolved name of track0_, kept with it
    std::vector<ConstraintEntry> constraints_;
    int nextConstraintId_ = 1;
    int runningConstraints_ = 0;
    mutable std::set<std::string, std::less<>> reportedBones_;

    // Sprite frames per slot attachment, looked up once per atlas generation.
    std::vector<std::size_t> frameOffset_;
    std::vector<const SpriteFrame*> frames_;
    const TextureCache* framesFrom_ = nullptr;
    std::uint64_t framesGeneration_ = 0;
};

void registerSkeletonAnimation(TypeRegistry& registry);

}  // namespace engine
