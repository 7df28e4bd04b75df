/*
 * Gathers the registration of the five shell types in one function, so a caller needs only the
 * type registry and none of the shell's component headers.
 */
#include "game/home/shell/home_shell_types.hpp"

#include "game/home/shell/food_fridge_menu.hpp"
#include "game/home/shell/game_screen.hpp"
#include "game/home/shell/pet_menu_controller.hpp"
#include "game/home/shell/status_bar.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

namespace game {
void registerHomeShell(engine::TypeRegistry& registry) {
    registerGameScreen(registry);
    registerStatusBar(registry);
    registerUICanvasManager(registry);
    registerFoodFridgeMenu(registry);
    registerPetMenuController(registry);
}
}  // namespace game
