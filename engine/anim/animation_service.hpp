#pragma once
// Poses every active skeleton once a frame, in the tween phase (step 6): after every update,
// delayed call and sequence of the frame (so an animation set anywhere in them shows at once),
// and before lateUpdate (so late code, bone followers and rendering see the finished pose).
// Installed after the tween service, so tweens of this frame are in the pose too.
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"

namespace engine {

class SkeletonAnimation;

class AnimationService : public Service {
public:
    /// The world's animation service; made on first use for worlds without an Engine.
    static AnimationService& of(World& world);

    /// Starts posing this skeleton each frame (while it is active and enabled) until it is destroyed.
    void add(SkeletonAnimation& skeleton);
    /// Poses every active, enabled skeleton at its track time and runs its constraints.
    void poseAll();
    /// Skeletons known (destroyed ones are dropped at the next pose).
    [[nodiscard]] std::size_t size() const { return skeletons_.size(); }

    void tweenPhase() override { poseAll(); }

private:
    std::vector<Ref<SkeletonAnimation>> skeletons_;
};

}  // namespace engine
