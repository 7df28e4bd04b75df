#pragma once
// The lumberjack's tree: five stacked pieces from the pool. Each chop takes the lowest piece
// away, adds one at the top and drops the stack by one piece (3 units). A lost tree is cleared
// away in a puff of smoke and a fresh one falls back from the sky.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace Lumberjack {

class Prince;

class Tree : public engine::Behaviour {
public:
    struct TreeAudios {
        static constexpr const char* WOODHIT = "woodhit";
        static constexpr const char* SNOWHIT = "snowhit";
    };
    /// Distance between two pieces.
    static constexpr float TRUNK_HEIGHT = 3.f;

    // Scene data
    engine::Ref<engine::GameObject> treeBase;
    /// The left and right buttons; hidden during a restart.
    engine::Ref<engine::GameObject> buttons;
    /// Where a new piece is added (a fixed point, 15 units above bottomPosition).
    engine::Ref<engine::Transform> topPosition;
    /// Where the lowest piece stands at the start.
    engine::Ref<engine::Transform> bottomPosition;
    /// Parent of the standing pieces, moving with the tree; child 0 is the lowest.
    engine::Ref<engine::Transform> trunksParent;
    engine::Ref<Prince> prince;
    engine::Ref<engine::ParticleSystem> particlesHitWood;
    engine::Ref<engine::ParticleSystem> particlesSmoke;

    // Run-time state
    /// Drops of the current tree (not shown).
    int score = 0;
    /// Type of the highest piece added so far.
    int currentTrunk = 0;
    /// Holds the piece templates under "0", "1" and "2".
    engine::Ref<ObjectPooling> pooling;
    /// A chop may start: false while the tree moves or restarts.
    static bool canCut;
    /// A branch type held back to be placed next; -1 or 0 for none.
    int nextTrunkType = -1;

    void awake() override;
    void start() override;

    /// Builds the first tree: a plain piece at the bottom, four chosen ones above it.
    void Init();
    /// Adds a piece at the top and drops the stack by one piece (after a chop).
    void NextTrunk();
    /// Draws the type of the next piece: a plain piece always stands between two branches
    /// on opposite sides.
    int ChooseTrunk();
    /// Takes a piece of that type from the pool and stands it at the point, on top.
    void GetTrunk(int type, engine::Vec3 position);
    /// Starts the lost tree's show and the fresh tree.
    void StartRestart();

    /// The standing pieces' types and heights (world y), lowest first.
    [[nodiscard]] std::vector<int> standingTypes() const;
    [[nodiscard]] std::vector<float> standingHeights() const;

    engine::Sequence MoveTrunks();
    engine::Sequence restartGame();
};

void registerTree(engine::TypeRegistry& registry);

}  // namespace Lumberjack
