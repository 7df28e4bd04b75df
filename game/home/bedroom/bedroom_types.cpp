/*
 * Gathers the bedroom's registrations in one call, adding the room controller and the shop item to
 * the registry.
 */
#include "game/home/bedroom/bedroom_types.hpp"

#include "game/home/bedroom/accessories_item.hpp"
#include "game/home/bedroom/game_controller_pet_bethroom.hpp"

namespace game {
void registerBedroom(engine::TypeRegistry& registry) {
    registerGameControllerPetBethroom(registry);
    registerAccessoriesItem(registry);
}
}  // namespace game
