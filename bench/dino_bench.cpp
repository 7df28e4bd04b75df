// Frame cost of the meteorite dodge headless, with a finger walking the dinosaur left and
// right: the frame step alone, and the frame step with drawing at 1920x1080.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_service.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/game_scenes.hpp"
#include "game/game_types.hpp"

namespace {

void runDino(benchmark::State& state, bool draw) {
    game::registerGameTypes();
    engine::Engine eng;
    std::string error;
    if (!eng.init({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::SceneManager& scenes = eng.world().scenes();
    game::registerGameScenes(scenes);
    std::vector<engine::LoadError> errors;
    if (!engine::defaultSceneLoader().registerScenes(scenes, errors) || !scenes.loadSceneNow("MgDinoLandscape")) {
        state.SkipWithError("the scene MgDinoLandscape did not load");
        return;
    }
    engine::RenderService::of(eng.world()).setDrawEveryFrame(draw);
    eng.runFrames(300);  // meteorites, shadows and coins in full swing
    int frame = 0;
    bool right = true;
    for (auto _ : state) {
        // The finger changes side every 1.5 s, so the dinosaur walks, meets walls and turns.
        if (frame % 90 == 0) {
            if (frame > 0) eng.input().touchUp(1, {right ? 1440.f : 480.f, 540.f});
            right = !right;
            eng.input().touchDown(1, {right ? 1440.f : 480.f, 540.f});
        }
        eng.frame(1.f / 60.f);
        ++frame;
    }
}

void BM_MgDinoLandscape(benchmark::State& state) { runDino(state, false); }
void BM_MgDinoLandscapeDrawn(benchmark::State& state) { runDino(state, true); }
BENCHMARK(BM_MgDinoLandscape)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_MgDinoLandscapeDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
