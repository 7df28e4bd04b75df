/*
 * Keeps references to the registered skeletons and walks them on each pose pass, updating those
 * that are active and enabled and sweeping out entries whose skeleton is gone.
 */
#include "engine/anim/animation_service.hpp"

#include <algorithm>
#include <memory>

#include "engine/anim/skeleton_animation.hpp"

namespace engine {

AnimationService& AnimationService::of(World& world) {
    if (auto* s = world.service<AnimationService>()) return *s;
    return *world.setService<AnimationService>(std::make_shared<AnimationService>());
}

void AnimationService::add(SkeletonAnimation& skeleton) { skeletons_.emplace_back(&skeleton); }

void AnimationService::poseAll() {
    bool dropped = false;
    // By index: a constraint may create skeletons (they join this same pass).
    for (std::size_t i = 0; i < skeletons_.size(); ++i) {
        SkeletonAnimation* s = skeletons_[i].get();
        if (!s) {
            dropped = true;
            continue;
        }
        if (s->isActiveAndEnabled()) s->updatePose();
    }
    // Erased only after the walk, since removing entries inside it would shift the indices still
    // to be visited.
    if (dropped)
        skeletons_.erase(std::remove_if(skeletons_.begin(), skeletons_.end(), [](const auto& r) { return !r; }),
                         skeletons_.end());
}

}  // namespace engine
