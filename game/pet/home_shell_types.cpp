/*
 * Passes one type registry through five registration functions in turn, so that a single call
 * makes the home's screen, status bar, canvas and menu types known.
 */
#include "game/pet/home_shell_types.hpp"

#include "game/pet/food_fridge_menu.hpp"
#include "game/pet/game_screen.hpp"
#include "game/pet/pet_menu_controller.hpp"
#include "game/pet/status_bar.hpp"
#include "game/pet/ui_canvas_manager.hpp"

namespace game {
void registerHomeShell(engine::TypeRegistry& registry) {
    registerGameScreen(registry);
    registerStatusBar(registry);
    registerUICanvasManager(registry);
    registerFoodFridgeMenu(registry);
    registerPetMenuController(registry);
}
}  // namespace game
