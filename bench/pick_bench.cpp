// Frame cost of rock picking headless: the real scene from its data, a tap every 0.3 s (so the
// rocks crack, break, grow back and throw coins), without and with drawing each frame (the
// software renderer at 1920x1080, as headless runs draw).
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

void runPick(benchmark::State& state, bool draw) {
    engine::Engine eng;
    std::string error;
    game::registerGameTypes();
    if (!eng.init({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors);
    if (!eng.world().scenes().loadSceneNow("MgPetPickLandscape")) {
        state.SkipWithError("MgPetPickLandscape did not load");
        return;
    }
    engine::RenderService::of(eng.world()).setDrawEveryFrame(draw);
    eng.runFrames(60);
    int frame = 0;
    for (auto _ : state) {
        // A tap every 18 frames, down for two frames, in the lower middle of the screen.
        if (frame % 18 == 0) eng.input().touchDown(1, {960, 300});
        if (frame % 18 == 2) eng.input().touchUp(1, {960, 300});
        eng.frame(1.f / 60.f);
        ++frame;
    }
}

void BM_PickFrame(benchmark::State& state) { runPick(state, false); }
void BM_PickFrameDrawn(benchmark::State& state) { runPick(state, true); }

BENCHMARK(BM_PickFrame)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_PickFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
