/*
 * Registers the climber's controller and princess types by calling the registration function of
 * each with the given registry.
 */
#include "game/minigames/climber/climber_types.hpp"

#include "game/minigames/climber/game_controller_princess_climber.hpp"
#include "game/minigames/climber/princess.hpp"

namespace game {
void registerClimber(engine::TypeRegistry& registry) {
    MgPrincessClimber::registerClimberController(registry);
    MgPrincessClimber::registerPrincess(registry);
}
}  // namespace game
