/*
 * Finishes a collected coin: the running controller, if there is one, adds it to the wallet, and
 * either way the pickup is deactivated before it returns to its original parent.
 */
#include "game/minigames/lumberjack/coin_drop.hpp"

#include "engine/core/registry.hpp"
#include "game/minigames/lumberjack/game_controller_princess_lumberjack.hpp"

namespace MgPrincessLumberJack {

void CoinDrop::onCollected() {
    if (auto* controller = GameControllerPrincessLumberjack::instace.get()) controller->GetCoin();
    gameObject().setActive(false);
    backToOriginalParent();
}

void registerCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("MgPrincessLumberJack::CoinDrop").base<CoinDropBase>();
}

}  // namespace MgPrincessLumberJack
