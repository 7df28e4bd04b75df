// Start-up figures: from a new engine to the first drawn frame of the start-up scene (the
// intro) and of the home, headless with drawing; and the cost of the check that a data scene
// builds, which every switch now pays before tearing the old scene down.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/game_scenes.hpp"
#include "game/game_types.hpp"

namespace {

bool launch(engine::Engine& eng) {
    std::string error;
    if (!eng.init({}, error)) return false;
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    return engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors);
}

/// A launch straight into `scene`: the engine, the scene built and woken, one frame drawn.
void firstFrame(benchmark::State& state, const char* scene) {
    game::registerGameTypes();
    for (auto _ : state) {
        engine::Engine eng;
        if (!launch(eng) || !eng.world().scenes().loadSceneNow(scene)) {
            state.SkipWithError("the scene did not load");
            return;
        }
        eng.frame(1.f / 60.f);
        engine::RenderService::of(eng.world()).drawNow();
    }
}
void BM_LaunchToFirstFrameStartup(benchmark::State& state) { firstFrame(state, "Startup"); }
void BM_LaunchToFirstFrameHome(benchmark::State& state) { firstFrame(state, "Home"); }
BENCHMARK(BM_LaunchToFirstFrameStartup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaunchToFirstFrameHome)->Unit(benchmark::kMillisecond);

/// The whole start-up as a launch plays it: the intro's frames (not drawn, as headless runs
/// skip them) until the home is in, then the home's first frame drawn. Game time is 6.3 s by
/// design; this is the work it costs.
void BM_LaunchThroughIntroToHome(benchmark::State& state) {
    game::registerGameTypes();
    for (auto _ : state) {
        engine::Engine eng;
        if (!launch(eng) || !eng.world().scenes().loadSceneNow("Startup")) {
            state.SkipWithError("the start-up did not load");
            return;
        }
        int n = 0;
        while (eng.world().scenes().activeScene()->name() != "Home" && n++ < 1000) eng.frame(1.f / 60.f);
        eng.frame(1.f / 60.f);
        engine::RenderService::of(eng.world()).drawNow();
    }
}
BENCHMARK(BM_LaunchThroughIntroToHome)->Unit(benchmark::kMillisecond);

void BM_CheckHomeBuilds(benchmark::State& state) {
    game::registerGameTypes();
    engine::Engine eng;
    launch(eng);
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(engine::defaultSceneLoader().checkSceneFile("Home", error));
    }
}
BENCHMARK(BM_CheckHomeBuilds)->Unit(benchmark::kMillisecond);

}  // namespace
