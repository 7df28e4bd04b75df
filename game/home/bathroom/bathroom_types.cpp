/*
 * Passes one registry to the bathroom's four registration functions, elements first, then their
 * pool, the tools and the controller, in a single call.
 */
#include "game/home/bathroom/bathroom_types.hpp"

#include "game/home/bathroom/game_controller_pet_bathroom.hpp"
#include "game/home/bathroom/wash_element.hpp"
#include "game/home/bathroom/wash_item.hpp"
#include "game/home/bathroom/wash_object_pooling.hpp"

namespace game {
void registerPetBathroom(engine::TypeRegistry& registry) {
    registerWashElement(registry);
    registerWashObjectPooling(registry);
    registerWashItem(registry);
    registerGameControllerPetBathroom(registry);
}
}  // namespace game
