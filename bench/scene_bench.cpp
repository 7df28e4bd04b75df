// Frame cost of every scene of the game's scene list, headless, with a scripted stream of taps:
// ms per frame without drawing and with every frame drawn (1920x1080, the software renderer),
// and the peak memory of the run. Scenes join by being in data/scenes/index.json; one that
// cannot be loaded yet is skipped with a message.
//
// Each run happens in a fresh process (this program again, with WOBBLE_SCENE_BENCH_CHILD set):
// in one process, memory that earlier scenes freed stays resident and would count in the
// next scene's peak. The figure is the child's whole peak resident size, start-up included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

constexpr int kWarmupFrames = 120;

std::vector<std::string> sceneList() {
    std::ifstream in(std::string(WOBBLE_DATA_DIR) + "/scenes/index.json");
    std::vector<std::string> names;
    if (!in) return names;
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("scenes") && j["scenes"].is_array())
        for (const auto& n : j["scenes"])
            if (n.is_string()) names.push_back(n.get<std::string>());
    return names;
}

double peakMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

bool inChild() { return std::getenv("WOBBLE_SCENE_BENCH_CHILD") != nullptr; }

// Taps at fixed pseudo-random points (the same every run), one every 12 frames, held 3 frames.
class TapStream {
public:
    explicit TapStream(engine::InputState& input) : input_(input) {}
    void step(int frame) {
        const int phase = frame % 12;
        if (phase == 0) {
            seed_ = seed_ * 1664525u + 1013904223u;
            const float x = static_cast<float>(seed_ >> 8) / 16777216.f;
            seed_ = seed_ * 1664525u + 1013904223u;
            const float y = static_cast<float>(seed_ >> 8) / 16777216.f;
            at_ = {80 + x * 1760, 80 + y * 920};
            input_.touchDown(1, at_);
        } else if (phase == 3) {
            input_.touchUp(1, at_);
        }
    }

private:
    engine::InputState& input_;
    std::uint32_t seed_ = 2024;
    glm::vec2 at_{};
};

void runScene(benchmark::State& state, const std::string& name, bool draw) {
    static const bool registered = [] {
        game::registerGameTypes();
        return true;
    }();
    (void)registered;
    engine::Engine eng;
    std::string error;
    if (!eng.init({}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    game::registerGameScenes(eng.world().scenes());
    std::vector<engine::LoadError> errors;
    engine::defaultSceneLoader().registerScenes(eng.world().scenes(), errors);
    if (!eng.world().scenes().hasScene(name) || !eng.world().scenes().loadSceneNow(name)) {
        state.SkipWithError(("scene " + name + " cannot be loaded yet").c_str());
        return;
    }
    engine::RenderService::of(eng.world()).setDrawEveryFrame(draw);
    TapStream taps(eng.input());
    int frame = 0;
    for (int i = 0; i < kWarmupFrames; ++i, ++frame) {
        taps.step(frame);
        eng.frame(1.f / 60.f);
    }
    for (auto _ : state) {
        taps.step(frame++);
        eng.frame(1.f / 60.f);
    }
    state.counters["peak_MB"] = peakMemoryMb();
    state.counters["scene_now"] = (eng.world().scenes().activeScene() && eng.world().scenes().activeScene()->name() == name) ? 1 : 0;
}

/// Runs the one benchmark `label` in a fresh process and reports its figures as its own.
void runInChild(benchmark::State& state, const std::string& label) {
    for (const char c : label)
        if (c == '\'' || c == '\\') {
            state.SkipWithError("scene names need plain characters");
            return;
        }
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("wobble_scene_bench_" + std::to_string(getpid()) + ".json");
    const std::string command = "WOBBLE_SCENE_BENCH_CHILD=1 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' '--benchmark_filter=^" + label + "$' '--benchmark_out=" + out.string() +
                                "' --benchmark_out_format=json >/dev/null 2>&1";
    const int code = std::system(command.c_str());
    std::ifstream in(out);
    const nlohmann::json j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    std::filesystem::remove(out);
    const nlohmann::json* run = nullptr;
    if (j.is_object() && j.contains("benchmarks") && j["benchmarks"].is_array() && !j["benchmarks"].empty())
        run = &j["benchmarks"][0];
    if (!run || !run->is_object()) {
        state.SkipWithError(("the scene's process gave no figures (exit " + std::to_string(code) + ")").c_str());
        return;
    }
    if (run->value("error_occurred", false)) {
        state.SkipWithError(run->value("error_message", std::string("failed")).c_str());
        return;
    }
    const double msPerFrame = run->value("real_time", 0.0);
    for (auto _ : state) state.SetIterationTime(msPerFrame / 1000.0);
    state.counters["peak_MB"] = run->value("peak_MB", 0.0);
    state.counters["scene_now"] = run->value("scene_now", 0.0);
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const std::string& name : sceneList()) {
        for (const bool draw : {false, true}) {
            const std::string label = "BM_Scene/" + name + (draw ? "/draw" : "/nodraw");
            const int frames = draw ? 120 : 600;
            if (inChild()) {
                benchmark::RegisterBenchmark(label.c_str(), [name, draw](benchmark::State& s) { runScene(s, name, draw); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(frames);
            } else {
                // The child's label carries its frame count, as Iterations() names it.
                const std::string child = label + "/iterations:" + std::to_string(frames);
                benchmark::RegisterBenchmark(label.c_str(), [child](benchmark::State& s) { runInChild(s, child); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            }
        }
    }
    return true;
}();

}  // namespace
