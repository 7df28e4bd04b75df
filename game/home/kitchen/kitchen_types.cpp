/*
 * Adds the kitchen's four component types to the registry by calling each one's own register
 * function, with the controller first.
 */
#include "game/home/kitchen/kitchen_types.hpp"

#include "game/home/kitchen/food.hpp"
#include "game/home/kitchen/food_menu.hpp"
#include "game/home/kitchen/fridge_ui_icon.hpp"
#include "game/home/kitchen/game_controller_pet_food.hpp"

namespace game {
void registerKitchen(engine::TypeRegistry& r) {
    registerGameControllerPetFood(r);
    registerFoodMenu(r);
    registerFood(r);
    registerFridgeUIICon(r);
}
}  // namespace game
