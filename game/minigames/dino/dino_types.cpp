/*
 * Passes one type registry to the five component registrars of the meteorite game in turn, so a
 * single call makes all of them known to it.
 */
#include "game/minigames/dino/dino_types.hpp"

#include "game/minigames/dino/clouds_anim.hpp"
#include "game/minigames/dino/coin_drop.hpp"
#include "game/minigames/dino/dino.hpp"
#include "game/minigames/dino/game_controller_pet_meteorite.hpp"
#include "game/minigames/dino/meteorite.hpp"

namespace game {
void registerDinoGame(engine::TypeRegistry& registry) {
    registerMeteoriteController(registry);
    registerDino(registry);
    registerMeteorite(registry);
    registerMeteoriteCoinDrop(registry);
    MgDino::registerCloudsAnim(registry);
}
}  // namespace game
