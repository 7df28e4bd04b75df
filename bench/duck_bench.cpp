// Frame cost of the duck shoot, headless: the data scene with its spawner running and a tap
// above the firing line every 0.4 s (so tomatoes fly, splash and hit ducks), without and with
// drawing each frame at 1920x1080.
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

void runDuckShoot(benchmark::State& state, bool draw) {
    game::registerGameTypes();
    engine::Engine eng;
    std::string error;
    eng.init({}, error);
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors);
    if (!eng.world().scenes().loadSceneNow("MgPetDuckLandscape")) {
        state.SkipWithError("the duck shoot did not load");
        return;
    }
    engine::RenderService::of(eng.world()).setDrawEveryFrame(draw);
    eng.runFrames(120);  // ducks on the stand, the first tomato in the hand
    // Taps in screen pixels over both lanes, left to right and back.
    const glm::vec2 taps[] = {{400, 560}, {800, 430}, {1200, 560}, {1600, 430}, {1000, 500}, {600, 430}};
    int frame = 0, next = 0;
    for (auto _ : state) {
        if (frame % 24 == 0) eng.input().touchDown(0, taps[next++ % 6]);
        if (frame % 24 == 2) eng.input().touchUp(0, taps[(next + 5) % 6]);
        eng.frame(1.f / 60.f);
        ++frame;
    }
}

void BM_DuckShootFrame(benchmark::State& state) { runDuckShoot(state, false); }
void BM_DuckShootFrameDrawn(benchmark::State& state) { runDuckShoot(state, true); }
BENCHMARK(BM_DuckShootFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DuckShootFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
