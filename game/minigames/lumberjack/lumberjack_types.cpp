/*
 * Adds the lumberjack's types to the registry through five calls: the controller and the coin
 * first, then the trunk, the tree and the prince, whose call also adds his hit area.
 */
#include "game/minigames/lumberjack/lumberjack_types.hpp"

#include "game/minigames/lumberjack/coin_drop.hpp"
#include "game/minigames/lumberjack/game_controller_princess_lumberjack.hpp"
#include "game/minigames/lumberjack/prince.hpp"
#include "game/minigames/lumberjack/tree.hpp"
#include "game/minigames/lumberjack/trunk.hpp"

namespace game {
void registerLumberjack(engine::TypeRegistry& registry) {
    MgPrincessLumberJack::registerLumberjackController(registry);
    MgPrincessLumberJack::registerCoinDrop(registry);
    Lumberjack::registerTrunk(registry);
    Lumberjack::registerTree(registry);
    Lumberjack::registerPrince(registry);
}
}  // namespace game
