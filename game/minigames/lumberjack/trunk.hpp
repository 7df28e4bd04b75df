#pragma once
// One piece of the lumberjack's tree: a stacked log, some with a branch ("Rama") on one side.
// Pieces come from the tree's pool under their type ("0" plain, "1" and "2" a branch on either
// side). Each activation picks a look; look 0 is the coin piece, which throws two coins when it
// is chopped. A chopped piece hops off the tree, fades and goes back to the pool.
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class SpriteRenderer;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace Lumberjack {

class Trunk : public engine::Behaviour {
public:
    struct TrunkAudios {
        static constexpr const char* CUT = "cut";
    };

    /// Where a chopped piece is put (the pool's parent; scene data).
    engine::Ref<engine::Transform> poolingParent;
    /// The looks of the piece; look 0 is the coin piece (scene data).
    std::vector<std::string> sprites;
    /// 0 plain, 1 or 2 a branch on one side (template data).
    int trunkType = 0;
    /// The look chosen when the piece last became active.
    int spriteType = 0;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    /// The sprite of child 0 (the branch), if the piece has a child.
    engine::Ref<engine::SpriteRenderer> spriteRendererBranch;
    /// Cleared when the piece is first chopped.
    bool firstTime = true;
    /// The branch, if any; its trigger area is tagged "Item" (scene data).
    engine::Ref<engine::Transform> Rama;
    /// The branch's local position when the piece was created.
    engine::Vec3 initalPos{0, 0, 0};

    void awake() override;
    /// Picks a look and makes the piece opaque again.
    void onEnable() override;
    void onDisable() override;

    /// Chops the piece off the tree towards the far side (only while the tree may be cut).
    void CutAnimation(bool isLeft);
    /// Puts a knocked-off branch back in its place.
    void resetTree();
};

void registerTrunk(engine::TypeRegistry& registry);

}  // namespace Lumberjack
