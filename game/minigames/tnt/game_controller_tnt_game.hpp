#pragma once
// TNT digging: the controller of the pit. It keeps the wallet counter, hands out coins and dust
// clouds from its pool, and brings cleared rows back in at the bottom so the dig never ends.
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class TextDisplay;
class Transform;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace TntGame {

class GameControllerTntGame : public engine::Behaviour {
public:
    static constexpr const char* COIN_KEY = "coin";
    static constexpr const char* DIRT_KEY = "dirt";
    static constexpr const char* EGG_KEY = "egg";
    /// Coins a visit may collect before blasts stop throwing coins.
    static int MAX_COINS;
    /// The controller of the running scene.
    static engine::Ref<GameControllerTntGame> instace;

    // Scene data
    /// Where fresh rows are put: fresh row i goes to position i.
    std::vector<engine::Vec3> spawnRowPositions;
    /// Parent of the row objects (its last child is never taken as a free row).
    engine::Ref<engine::Transform> rowsParent;
    engine::Ref<engine::TextDisplay> textCountCoins;

    // Run-time state
    /// The wallet balance shown on the counter.
    int coinsCount = 0;
    /// Coins collected in this visit.
    int coinsCountPerGame = 0;
    engine::Ref<ObjectPooling> pool;

    void awake() override;
    void onDestroy() override;

    /// A coin reached the counter: one more in the wallet, saved at once.
    void GetCoin();
    /// Throws `coins` coins from `position` (as many as the pool has free).
    void SpawnCoins(engine::Vec3 position, int coins);
    /// Brings `rowsNumber` free rows in at the spawn positions.
    void SpawnDirtRows(int rowsNumber);
    /// A dust cloud at `position`, when the pool has one free.
    void PlayDirtParticles(engine::Vec3 position);

private:
    void ShowCoins();
};

void registerTntController(engine::TypeRegistry& registry);

}  // namespace TntGame
