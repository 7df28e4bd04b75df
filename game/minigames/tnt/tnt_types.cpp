/*
 * Registers the four types through one registry; the TntGame qualifier matters, since a bare
 * registerTnt here would call this function itself again.
 */
#include "game/minigames/tnt/tnt_types.hpp"

#include "game/minigames/tnt/coin_drop.hpp"
#include "game/minigames/tnt/dirt_row.hpp"
#include "game/minigames/tnt/game_controller_tnt_game.hpp"
#include "game/minigames/tnt/tnt.hpp"

namespace game {
void registerTnt(engine::TypeRegistry& registry) {
    TntGame::registerTntController(registry);
    TntGame::registerTnt(registry);
    TntGame::registerDirtRow(registry);
    TntGame::registerCoinDrop(registry);
}
}  // namespace game
