/*
 * Pays one coin through the live controller when there is one, then deactivates the coin either
 * way, so it does not linger without a controller.
 */
#include "game/minigames/tnt/coin_drop.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "game/minigames/tnt/game_controller_tnt_game.hpp"

namespace TntGame {

void CoinDrop::onCollected() {
    if (GameControllerTntGame::instace) GameControllerTntGame::instace->GetCoin();
    gameObject().setActive(false);
}

void registerCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("TntGame::CoinDrop").base<CoinDropBase>();
}

}  // namespace TntGame
