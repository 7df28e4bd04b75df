// Frame cost of the lumberjack scene, headless: the prince chopping on alternate sides every
// 24 frames (so he chops, gets hit now and then, and the tree is rebuilt), without drawing and
// with every frame drawn at 1920x1080 through the software renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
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

bool loadLumberjack(engine::Engine& eng) {
    std::string error;
    game::registerGameTypes();
    if (!eng.init({}, error)) return false;
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    if (!engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors)) return false;
    return eng.world().scenes().loadSceneNow("MgPrincessLumberJackLandscape");
}

void run(benchmark::State& state, bool draw) {
    engine::Engine eng;
    if (!loadLumberjack(eng)) {
        state.SkipWithError("the lumberjack scene did not load");
        return;
    }
    if (draw) engine::RenderService::of(eng.world()).setDrawEveryFrame(true);
    eng.runFrames(30);
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame % 24;
        const char* key = (frame / 24) % 2 == 0 ? "Left" : "Right";
        if (phase == 0) eng.input().keyDown(key);
        if (phase == 2) eng.input().keyUp(key);
        eng.frame(1.f / 60.f);
        ++frame;
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LumberjackFrame(benchmark::State& state) { run(state, false); }
void BM_LumberjackFrameDrawn(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_LumberjackFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LumberjackFrameDrawn)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
