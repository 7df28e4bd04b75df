/*
 * Gathers the registration of the shared minigame components into one call, handing the same
 * registry to each of their register functions in turn.
 */
#include "game/minigames/common/minigame_common_types.hpp"

#include "game/minigames/common/coin_drop_base.hpp"
#include "game/minigames/common/controller_shells.hpp"
#include "game/minigames/common/minigame_base_controller.hpp"

namespace game {
void registerMinigameCommon(engine::TypeRegistry& registry) {
    registerControllerShells(registry);
    registerMinigameBaseController(registry);
    registerCoinDropBase(registry);
}
}  // namespace game
