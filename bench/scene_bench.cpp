// Frame cost of every scene of the game's scene list, headless, with a scripted stream of taps:
// ms per frame without drawing and with every frame drawn (1920x1080, the software renderer),
// and the peak memory of the run. Scenes join by being in data/scenes/index.json; one that
// cannot be loaded yet is skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// Linux keeps the peak resident size per process; writing 5 to clear_refs starts it afresh, so
// each scene reports its own peak.
void resetPeakMemory() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double peakMemoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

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
    resetPeakMemory();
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

[[maybe_unused]] const bool kRegistered = [] {
    for (const std::string& name : sceneList()) {
        for (const bool draw : {false, true}) {
            const std::string label = "BM_Scene/" + name + (draw ? "/draw" : "/nodraw");
            benchmark::RegisterBenchmark(label.c_str(), [name, draw](benchmark::State& s) { runScene(s, name, draw); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(draw ? 120 : 600);
        }
    }
    return true;
}();

}  // namespace
