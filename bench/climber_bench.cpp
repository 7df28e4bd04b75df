// Frame cost of the princess climber's scene, headless on a 1080x1920 screen, with a tap every
// 0.6 s (so she climbs, blocks pop in, sky pieces come and go, chickens run and coins bob):
// the game's frame alone, and the frame drawn by the headless renderer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/game_scenes.hpp"
#include "game/game_types.hpp"

namespace {

void runClimber(benchmark::State& state, bool draw) {
    game::registerGameTypes();
    engine::Engine eng;
    std::string error;
    eng.init({}, error);
    engine::Screen::of(eng.world()).setSize(1080, 1920);
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors);
    if (!eng.world().scenes().loadSceneNow("MgPrincessClimberPortrait")) {
        state.SkipWithError("the climber's scene did not load");
        return;
    }
    engine::RenderService::of(eng.world()).setDrawEveryFrame(draw);
    eng.runFrames(10);
    int frame = 0;
    for (auto _ : state) {
        // A tap (down, then up two frames later) every 36 frames, in the middle of the screen.
        if (frame % 36 == 0) eng.input().touchDown(0, {540, 960});
        if (frame % 36 == 2) eng.input().touchUp(0, {540, 960});
        eng.frame(1.f / 60.f);
        ++frame;
    }
}

void BM_ClimberFrame(benchmark::State& state) { runClimber(state, false); }
void BM_ClimberFrameDrawn(benchmark::State& state) { runClimber(state, true); }

BENCHMARK(BM_ClimberFrame)->Unit(benchmark::kMillisecond)->Iterations(1800);
BENCHMARK(BM_ClimberFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(1800);

}  // namespace
