/*
 * Passes one type registry through nine registration functions, the feeding controller and its
 * types first, the lab controller and the potion types last. The fields and operations of each
 * type are described by its own function, not here.
 */
#include "game/pet/kitchen_lab_types.hpp"

#include "game/pet/food.hpp"
#include "game/pet/food_menu.hpp"
#include "game/pet/fridge_ui_icon.hpp"
#include "game/pet/game_controller_pet_food.hpp"
#include "game/pet/game_controller_pet_lab.hpp"
#include "game/pet/menu_slide.hpp"
#include "game/pet/potion.hpp"
#include "game/pet/potion_ui.hpp"
#include "game/pet/potions_menu.hpp"

namespace game {
void registerKitchenLab(engine::TypeRegistry& r) {
    registerGameControllerPetFood(r);
    registerFoodMenu(r);
    registerFood(r);
    registerFridgeUIICon(r);
    registerMenuSlide(r);
    registerGameControllerPetLab(r);
    registerPotionsMenu(r);
    registerPotion(r);
    registerPotionUI(r);
}
}  // namespace game
