// Start-up figures: from a new engine to the first drawn frame of the start-up scene (the
// intro) and of the home, headless with drawing; and the cost of the check that a data scene
// builds, which every switch now pays before tearing the old scene down.
//
// BM_Startup/* launch fresh processes, timed from launch to exit: the game straight into the
// home, its first frame drawn (draw) or only run, as headless runs do (nodraw); and a bare
// program that only starts SDL headless and uploads the atlas pages that drawn frame uses.
// Each game run also launches the bare one between its own launches and reports the ratio of
// the two medians of that one run (x_bare). WOBBLE_STARTUP_GAME=path times another build's game.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/game_scenes.hpp"
#include "game/game_types.hpp"

extern char** environ;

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

/// Seconds from launching `args` to its exit; negative when it fails.
double launchSeconds(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string scratchSettings() {
    return (std::filesystem::temp_directory_path() / ("wobble_startup_bench_" + std::to_string(getpid()) + ".db")).string();
}

std::vector<std::string> gameLaunch(bool draw) {
    const char* other = std::getenv("WOBBLE_STARTUP_GAME");
    std::vector<std::string> args{other && *other ? other : WOBBLE_BIN, "--headless", "--scene", "Home", "--frames",
                                  "1", "--settings", scratchSettings()};
    if (draw) args.push_back("--draw-every-frame");
    return args;
}

/// The bare program with the pages the home's first drawn frame uploads (found once, here).
std::vector<std::string> bareLaunch() {
    static const std::vector<std::string> pages = [] {
        game::registerGameTypes();
        engine::Engine eng;
        std::vector<std::string> out;
        if (!launch(eng) || !eng.world().scenes().loadSceneNow("Home")) return out;
        eng.frame(1.f / 60.f);
        auto& render = engine::RenderService::of(eng.world());
        render.drawNow();
        for (const auto& f : render.textures().uploadedPageFiles()) out.push_back(f.string());
        return out;
    }();
    std::vector<std::string> args{WOBBLE_BARE_START_BIN};
    args.insert(args.end(), pages.begin(), pages.end());
    return args;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void startupGame(benchmark::State& state, bool draw) {
    const auto game = gameLaunch(draw), bare = bareLaunch();
    if (launchSeconds(game) < 0) {  // also makes the settings file, as a second launch finds it
        state.SkipWithError("the game did not start");
        return;
    }
    std::vector<double> games, bares;
    for (auto _ : state) {
        const double g = launchSeconds(game), b = launchSeconds(bare);
        if (g < 0 || b < 0) {
            state.SkipWithError("a launch failed");
            break;
        }
        state.SetIterationTime(g);
        games.push_back(g);
        bares.push_back(b);
    }
    std::filesystem::remove(scratchSettings());
    const double mg = median(games), mb = median(bares);
    state.counters["median_ms"] = mg * 1000;
    state.counters["bare_median_ms"] = mb * 1000;
    state.counters["x_bare"] = mb > 0 ? mg / mb : 0;
    state.counters["pages"] = static_cast<double>(bare.size() - 1);
}
void BM_StartupGameDraw(benchmark::State& state) { startupGame(state, true); }
void BM_StartupGameNoDraw(benchmark::State& state) { startupGame(state, false); }
void BM_StartupBare(benchmark::State& state) {
    const auto bare = bareLaunch();
    std::vector<double> times;
    for (auto _ : state) {
        const double b = launchSeconds(bare);
        if (b < 0) {
            state.SkipWithError("the bare program failed");
            break;
        }
        state.SetIterationTime(b);
        times.push_back(b);
    }
    state.counters["median_ms"] = median(times) * 1000;
}
BENCHMARK(BM_StartupGameDraw)->Name("BM_Startup/game/draw")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupGameNoDraw)->Name("BM_Startup/game/nodraw")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupBare)->Name("BM_Startup/bare")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
