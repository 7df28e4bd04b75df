/*
 * Hands one registry to the minigame's registration functions in turn: the controller, then the
 * unicorn, then the coin drop.
 */
#include "game/minigames/whack/whack_types.hpp"

#include "game/minigames/whack/coin_drop.hpp"
#include "game/minigames/whack/game_controller_whackamole_unicorn.hpp"
#include "game/minigames/whack/unicorn_whack.hpp"

namespace game {
void registerWhack(engine::TypeRegistry& registry) {
    MgPetWhack::registerWhackController(registry);
    MgPetWhack::registerUnicornWhack(registry);
    MgPetWhack::registerCoinDrop(registry);
}
}  // namespace game
