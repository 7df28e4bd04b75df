/*
 * Single entry point that passes one registry to each shell module's register function in turn; a
 * new module joins by having its header included and its function called here.
 */
#include "game/shell/shell_types.hpp"

#include "game/shell/canvas_base_minigames.hpp"
#include "game/shell/change_scene.hpp"
#include "game/shell/fade_transition.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "game/shell/home_button_script.hpp"
#include "game/shell/load_screen.hpp"
#include "game/shell/minigame_menu.hpp"
#include "game/shell/startup.hpp"

namespace game {
void registerShell(engine::TypeRegistry& registry) {
    registerGameLoadingScreen(registry);
    registerHomeButtons(registry);
    registerCanvasBaseMinigames(registry);
    registerFades(registry);
    registerSceneChangeControls(registry);
    registerStartup(registry);
    registerLoadScreens(registry);
    registerMinigameMenu(registry);
}
}  // namespace game
