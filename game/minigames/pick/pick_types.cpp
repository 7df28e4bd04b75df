/*
 * Hands one registry to the registration functions of the controller, the rock and the coin, in
 * that order.
 */
#include "game/minigames/pick/pick_types.hpp"

#include "game/minigames/pick/coin_drop.hpp"
#include "game/minigames/pick/game_controller_pick.hpp"
#include "game/minigames/pick/rock.hpp"

namespace game {
void registerPick(engine::TypeRegistry& registry) {
    MgPetPick::registerPickController(registry);
    MgPetPick::registerRock(registry);
    MgPetPick::registerCoinDrop(registry);
}
}  // namespace game
