#pragma once
// The lumberjack prince at the foot of the tree. A press turns him to that side (a half turn
// about the vertical axis, so he stands on the other side of the trunk) and he chops the lowest
// piece. A press while the tree is still dropping is kept for 0.5 s and replayed when the drop
// ends (the last one counts). A branch that comes down on his side stuns him: a short freeze,
// a red flash, and the tree is rebuilt.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider2D;
class ParticleSystem;
class SkeletonAnimation;
class SpriteRenderer;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace Lumberjack {

class Tree;

class Prince : public engine::Behaviour {
public:
    /// Tag of the branches' trigger areas.
    static constexpr const char* TRUNK_TAG = "Item";
    struct PrinceAnimations {
        static constexpr const char* AXE = "hit";
        static constexpr const char* IDLE_AXE = "idle";
        static constexpr const char* HURT = "idle";
    };
    struct PrinceAudios {
        static constexpr const char* CUT = "cut";
    };

    // Scene data
    engine::Ref<Tree> tree;
    engine::Ref<engine::Transform> leftPosition;
    engine::Ref<engine::Transform> rightPosition;
    /// Pose (position and rotation) of the stunned prince.
    engine::Ref<engine::Transform> hitPosition;
    engine::Ref<engine::ParticleSystem> particleHit;
    engine::Ref<engine::ParticleSystem> particleTreeHit;
    engine::Ref<engine::SkeletonAnimation> spineAnim;
    /// A red full-screen flash.
    engine::Ref<engine::SpriteRenderer> FeedbackRedSprite;

    // Run-time state
    engine::SequenceHandle cutingAnim;
    /// The side of the last chop.
    bool isLeft = true;
    /// The side of a press that came while chopping was blocked.
    bool bufferIsLeft = false;
    /// Such a press is waiting.
    bool canChain = false;
    /// From a branch hit until the fresh tree stands.
    bool isHit = false;

    void awake() override;
    void onDisable() override;
    /// A branch ("Item") reached the prince's own trigger area.
    void onTriggerEnter(engine::Collider2D& other) override;

    /// The player's press: true for the left button, false for the right.
    void CutTree(bool left);
    /// A chop on the current side without turning.
    void CutTreeAnimation();
    /// The drop ended: replays a waiting press.
    void CheckInputBuffer();
    /// A branch came down on the prince (from his trigger area, or a child's that hands it on).
    void BranchHit(engine::Collider2D& branch);

    engine::Sequence CutSequence();
    engine::Sequence DoingHitAnim();
    engine::Sequence StopTime();

private:
    void setAnimation(const char* name, bool loop);
    bool freezing_ = false;  // StopTime has the game frozen
};

/// The prince's trigger area on a child that turns with him (2D shapes do not follow a turn
/// about the vertical axis, but a child's position does): hands its contacts to the prince.
class PrinceHitArea : public engine::Behaviour {
public:
    engine::Ref<Prince> prince;
    void onTriggerEnter(engine::Collider2D& other) override;
};

void registerPrince(engine::TypeRegistry& registry);

}  // namespace Lumberjack
