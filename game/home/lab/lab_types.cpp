/*
 * Adds the lab's five component types to the registry through their own register functions, with
 * the carousel before the controller that refers to it.
 */
#include "game/home/lab/lab_types.hpp"

#include "game/home/lab/game_controller_pet_lab.hpp"
#include "game/home/lab/menu_slide.hpp"
#include "game/home/lab/potion.hpp"
#include "game/home/lab/potion_ui.hpp"
#include "game/home/lab/potions_menu.hpp"

namespace game {
void registerLab(engine::TypeRegistry& r) {
    registerMenuSlide(r);
    registerGameControllerPetLab(r);
    registerPotionsMenu(r);
    registerPotion(r);
    registerPotionUI(r);
}
}  // namespace game
