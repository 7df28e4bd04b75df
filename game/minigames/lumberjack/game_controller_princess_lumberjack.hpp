#pragma once
// The lumberjack's coins: a chopped coin piece throws two coins from the scene's pool; each
// adds one to the wallet ("coin") when it reaches the counter, saved at once.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class TextDisplay;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace MgPrincessLumberJack {

class GameControllerPrincessLumberjack : public engine::Behaviour {
public:
    static constexpr const char* KEY_COIN = "coin";
    /// The running controller; cleared when it is destroyed.
    static engine::Ref<GameControllerPrincessLumberjack> instace;

    /// The counter (scene data).
    engine::Ref<engine::TextDisplay> textCoins;
    /// The first pool found in the scene; it holds the "coin" pickups.
    engine::Ref<ObjectPooling> pool;
    /// The wallet balance shown.
    int currentCoins = 0;

    void awake() override;
    void onDestroy() override;

    /// Throws two coins from the point (those the pool has free).
    void DropCoins(engine::Vec2 position);
    /// A coin reached the counter: one more in the wallet, saved at once.
    void GetCoin();

private:
    void ShowCoins();
};

void registerLumberjackController(engine::TypeRegistry& registry);

}  // namespace MgPrincessLumberJack
