#include "game/shell/shell_types.hpp"

#include "game/shell/canvas_base_minigames.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "game/shell/home_button_script.hpp"

namespace game {
void registerShell(engine::TypeRegistry& registry) {
    registerGameLoadingScreen(registry);
    registerHomeButtons(registry);
    registerCanvasBaseMinigames(registry);
}
}  // namespace game
