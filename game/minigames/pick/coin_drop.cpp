/*
 * Pays one coin into the wallet on collection, then switches the coin object off; without a
 * running controller it only switches it off.
 */
#include "game/minigames/pick/coin_drop.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "game/minigames/pick/game_controller_pick.hpp"

namespace MgPetPick {

void CoinDrop::onCollected() {
    if (GameControllerPick* c = GameControllerPick::instance.get()) c->GetCoin();
    gameObject().setActive(false);
}

void registerCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("MgPetPick::CoinDrop").base<CoinDropBase>();
}

}  // namespace MgPetPick
