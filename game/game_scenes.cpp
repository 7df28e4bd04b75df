#include "game/game_scenes.hpp"

#include "engine/core/world.hpp"

namespace game {
namespace {

/// Start-up: hands over to the home (the intro comes later).
class StartupLoader : public engine::Behaviour {
public:
    void start() override { world().scenes().loadScene(1); }
};

bool buildStartup(engine::World& w, engine::Scene&, std::string&) {
    w.createObject("Startup")->addComponent<StartupLoader>();
    return true;
}

}  // namespace

void registerGameScenes(engine::SceneManager& scenes) {
    scenes.setSceneList({"Startup", "Home", "MgPetWhackLandscape", "MgPetDuckLandscape", "MgDinoLandscape",
                         "MgPetPickLandscape", "MgTntLandscape", "MgPrincessClimberPortrait",
                         "MgPrincessLumberJackLandscape"});
    scenes.registerScene("Startup", buildStartup);
}

}  // namespace game
