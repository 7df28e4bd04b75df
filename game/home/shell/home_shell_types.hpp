#pragma once
// Registration of the home's shell: status bars, the menu canvas and wallet, the self-closing
// panel, the rooms carousel and its room screens.
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers StatusBar, UICanvasManager, FoodFridgeMenu, GameScreen and PetMenuController.
void registerHomeShell(engine::TypeRegistry& registry);
}
