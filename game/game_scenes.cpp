#include "game/game_scenes.hpp"

#include "engine/core/scene.hpp"

namespace game {

void registerGameScenes(engine::SceneManager& scenes) {
    // Every scene is data now (data/scenes/<Name>.json, the start-up included); the list fixes
    // their indices: 0 the start-up, 1 the home.
    scenes.setSceneList({"Startup", "Home", "MgPetWhackLandscape", "MgPetDuckLandscape", "MgDinoLandscape",
                         "MgPetPickLandscape", "MgTntLandscape", "MgPrincessClimberPortrait",
                         "MgPrincessLumberJackLandscape"});
}

}  // namespace game
