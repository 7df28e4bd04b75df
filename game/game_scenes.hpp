#pragma once
// The scene list and the scenes that are still built in code.
namespace engine {
class SceneManager;
}
namespace game {
/// The scene list (index 0 start-up, 1 home, then the minigames) and the scenes built in code
/// (the home is scene data: data/scenes/Home.json).
void registerGameScenes(engine::SceneManager& scenes);
}  // namespace game
