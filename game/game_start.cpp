#include "game/game_start.hpp"

#include "engine/core/world.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/localisation/multilanguage_strings.hpp"
#include "game/services/plumwick_analytics.hpp"

namespace game {

void startGame(engine::World& world) {
    // Run when the first scene (whichever it is: the start-up scene or one named on the command
    // line) has been built and before its labels start, so the device language a QA script sets
    // after the launch is the one read. Later loads find everything made.
    world.scenes().sceneLoaded.add(engine::Callback<engine::Scene&>([](engine::Scene&) {
        Model::MultilanguageManager::Init(Model::MultilanguageManager::GAME_LANGS);
        Model::MultilanguageStrings::Init();
        Model::MultilanguageSounds::Init();
        PlumwickAnalytics::Init();
    }));
}

}  // namespace game
