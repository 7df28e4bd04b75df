// Scene JSON in, loaded into a scratch world. Two component types cover every kind of field
// (numbers, flags, text, enums, vectors, colours, rectangles, references, lists, event lists);
// templates come from a fixed folder made at start-up (a plain one, one that includes itself,
// one that names others), so instances, overrides and template references are reached too.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"

namespace {

enum class Kind { A, B, C };

class Probe : public engine::Behaviour {
public:
    float f = 0;
    int i = 0;
    bool b = false;
    std::string s;
    Kind kind = Kind::A;
    engine::Vec2 v2{0, 0};
    engine::Vec3 v3{0, 0, 0};
    engine::Color color;
    engine::Rect rect;
    engine::Ref<engine::GameObject> object;
    engine::Ref<Probe> probe;
    std::vector<engine::Ref<engine::GameObject>> list;
    std::array<engine::Ref<engine::GameObject>, 3> three;
    std::vector<float> numbers;
    engine::ActionList actions;
    // Changes a field, so an action list that calls it by its registered name has a visible
    // effect.
    void Poke(int by) { i += by; }
};

class Other : public Probe {
public:
    float extra = 0;
};

}  // namespace

// Stands at global scope between the two unnamed namespaces; Kind can still be named here because
// an unnamed namespace's members are visible in the scope around it.
ENGINE_ENUM_NAMES(Kind, {"A", Kind::A}, {"B", Kind::B}, {"C", Kind::C});

namespace {

void registerTypes() {
    auto& r = engine::TypeRegistry::global();
    r.add<engine::Transform>("Transform");
    // "checked" and "i" reach the same int by different routes: the property's setter turns -5
    // into 0 and keeps 7, while the plain field is bound straight to the member.
    r.add<Probe>("Probe")
        .field("f", &Probe::f)
        .field("i", &Probe::i)
        .field("b", &Probe::b)
        .field("s", &Probe::s)
        .field("kind", &Probe::kind)
        .field("v2", &Probe::v2)
        .field("v3", &Probe::v3)
        .field("color", &Probe::color)
        .field("rect", &Probe::rect)
        .field("object", &Probe::object)
        .field("probe", &Probe::probe)
        .field("list", &Probe::list)
        .field("three", &Probe::three)
        .field("numbers", &Probe::numbers)
        .field("actions", &Probe::actions)
        .property<int>("checked", [](const Probe& p) { return p.i; }, [](Probe& p, int v) { p.i = v < 0 ? 0 : v; })
        .op("Poke", &Probe::Poke);
    // Adds just its own field; the others come through the base, registered above.
    r.add<Other>("Other").base<Probe>().field("extra", &Other::extra);
}

// Writes the templates and returns their folder. The process id in the name keeps fuzzers running
// side by side out of each other's files.
std::string makeDataDir() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("wobble-fuzz-scene-" + std::to_string(::getpid()));
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "scenes");
    // The temporary stream closes at the end of the statement, so each file is complete before the
    // loader can read it.
    auto write = [&](const char* name, const char* text) { std::ofstream(dir / "templates" / name) << text; };
    write("Coin.json", R"({"name": "Coin", "components": [{"type": "Probe", "f": 1, "object": "@Shine"}],
                          "children": [{"name": "Shine", "components": [{"type": "Other", "probe": "@..#Probe"}]}]})");
    // Names itself as its own child, so expanding it has no natural end.
    write("Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    write("Pool.json", R"({"name": "Pool", "components": [{"type": "Probe", "object": "@template:Coin"}],
                          "children": [{"template": "Coin"}]})");
    // Puts text in a float field, so the type mismatch sits inside a template rather than in the
    // fuzzed text.
    write("Broken.json", R"({"name": "Broken", "components": [{"type": "Probe", "f": "x"}]})");
    return dir.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, which keeps the global registry from receiving
    // the same types again for every input.
    static const bool ready = [] {
        engine::log::setSink([](engine::LogLevel, std::string_view) {});
        registerTypes();
        return true;
    }();
    // Built after the types are registered, and shared by all inputs, so the templates are written
    // only once.
    static engine::SceneLoader loader(makeDataDir());
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A new world for each input, so objects from one do not carry over into the next.
    engine::World world;
    world.makeCurrent();
    std::vector<engine::LoadError> errors;
    world.beginBatch();
    // The scene comes from the text in memory; makeDataDir writes no file of this name.
    const bool ok = loader.loadSceneJson(world, "scenes/Fuzz.json", text, errors);
    if (ok) {
        world.endBatch();  // wake what loaded, and fire its event lists
        for (auto* p : world.findObjectsOfType<Probe>(true)) p->actions.invoke();
        world.runEndOfFrame();
    } else {
        // A failed load ends the batch here instead, so its action lists are not invoked.
        world.abortBatch();
    }
    // Builds each message just to run the formatting code on errors the input caused.
    for (const auto& e : errors) (void)e.text();
    world.clear();
    // The history outlives the world, so it is emptied after each input rather than growing over a
    // long run.
    engine::log::clearHistory();
    return 0;
}
