/*
 * Adds the four component types of the duck shoot to the registry by calling one register function
 * per type, the controller first.
 */
#include "game/minigames/duck/duck_types.hpp"

#include "game/minigames/duck/coin_drop.hpp"
#include "game/minigames/duck/duck.hpp"
#include "game/minigames/duck/game_controller_duck_shoot_pixel.hpp"
#include "game/minigames/duck/tomato_splash.hpp"

namespace game {
void registerDuckShoot(engine::TypeRegistry& registry) {
    MgPetDuck::registerDuckShootController(registry);
    MgPetDuck::registerDuck(registry);
    MgPetDuck::registerTomatoSplash(registry);
    MgPetDuck::registerCoinDrop(registry);
}
}  // namespace game
