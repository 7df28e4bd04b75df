/*
 * Hands one type registry to the registration functions of the pet bedroom's controller and
 * accessory item.
 */
#include "game/pet/bedroom_types.hpp"

#include "game/pet/accessories_item.hpp"
#include "game/pet/game_controller_pet_bethroom.hpp"

namespace game {
void registerBedroom(engine::TypeRegistry& registry) {
    registerGameControllerPetBethroom(registry);
    registerAccessoriesItem(registry);
}
}  // namespace game
