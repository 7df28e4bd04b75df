// Localisation and the parental gate: reading the shipped text table, refilling many labels on
// a language change, and frames of the home with the gate open (without and with drawing).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/world_text.hpp"
#include "game/game_scenes.hpp"
#include "game/game_start.hpp"
#include "game/game_types.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/localisation/text_table.hpp"
#include "game/parental/parental_control.hpp"

namespace {

// The file is read once, ahead of the loop, so the timing covers parsing from memory and no disk
// access.
void BM_TextTableParse(benchmark::State& state) {
    std::ifstream in(std::string(WOBBLE_DATA_DIR) + "/Game/multilanguage-text.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    for (auto _ : state) benchmark::DoNotOptimize(Model::parseTextTable(xml, "bench.xml"));
}
BENCHMARK(BM_TextTableParse)->Unit(benchmark::kMicrosecond);

// Builds labels that alternate between two text names, then times nothing but the language change
// itself; no frame runs inside the loop.
void BM_ChangeLanguageRefill(benchmark::State& state) {
    game::registerGameTypes();
    engine::Engine eng;
    std::string error;
    eng.init({}, error);
    Model::MultilanguageManager::Init(Model::MultilanguageManager::GAME_LANGS);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::GameObject* g = eng.world().createObject("label");
        g->addComponent<engine::WorldText>();
        g->addComponent<Model::MultilanguageText>()->nameID = i % 2 ? "title_fridge" : "gate_instructions";
    }
    eng.runFrames(1);
    int lang = 0;
    // Steps through 1, 2, 0 and round again, so successive calls never ask for the same language
    // twice in a row.
    for (auto _ : state) Model::MultilanguageManager::instance->changeLanguage(lang = (lang + 1) % 3);
    // Gives the time for one label: a change taking 100 microseconds over 200 labels shows as
    // 500n, in seconds.
    state.counters["ns_per_label"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChangeLanguageRefill)->Arg(200)->Unit(benchmark::kMicrosecond);

// Sets up the home in the same order as the app: scenes registered, game started, scene loaded.
// The argument picks the variant, 0 without drawing and 1 with.
void BM_HomeWithGateOpen(benchmark::State& state) {
    game::registerGameTypes();
    engine::Engine eng;
    std::string error;
    eng.init({}, error);
    engine::World& w = eng.world();
    game::registerGameScenes(w.scenes());
    std::vector<engine::LoadError> errors;
    engine::defaultSceneLoader().registerScenes(w.scenes(), errors);
    game::startGame(w);
    if (!w.scenes().loadSceneNow("Home")) {
        state.SkipWithError("Home did not load");
        return;
    }
    eng.runFrames(2);
    if (auto* guard = w.findObjectOfType<Model::ParentalGuard>()) guard->Open();
    eng.runFrames(30);  // past the opening animation
    // Set after the warm-up frames, so forced drawing begins with the timed frames, when the gate
    // has settled.
    engine::RenderService::of(w).setDrawEveryFrame(state.range(0) != 0);
    for (auto _ : state) eng.frame(1.f / 60.f);
}
BENCHMARK(BM_HomeWithGateOpen)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMillisecond);

}  // namespace
