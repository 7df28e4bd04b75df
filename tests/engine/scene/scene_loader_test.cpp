// The JSON loader of scenes and templates: every kind of field and reference, located errors,
// template instances with overrides, and validation of a whole data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/assets/temp_dir.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

// Runs a SceneLoader over JSON files written to a temporary folder and checks the objects it
// builds or the errors it reports. Probe is the component the JSON fills in, and the fixture's
// constructor registers its fields and its operation by name before a test runs. Tests go through
// load(), which makes the file the active scene, or call the loader directly to validate a folder,
// register the scene index or instantiate a template. File contents matter at the moment of
// loading, so several tests rewrite a file between two loads to change the outcome.
enum class Mood { Calm, Wild };

// Carries one field for each kind of value the loader must convert: plain values, an enum,
// vectors, a colour, a rectangle, references, a list of references and an event. The starting
// values differ from what the Kinds scene sets (speed 0 against 1.5, on false against true), so a
// field that is silently skipped fails its check.
class Probe : public Behaviour {
public:
    float speed = 0;
    int count = 0;
    bool on = false;
    std::string label;
    Mood mood = Mood::Calm;
    Vec2 at2{0, 0};
    Vec3 at3{0, 0, 0};
    Color tint = Color::white();
    Rect area;
    // References are written in JSON as strings starting with "@". An object reference names a
    // path alone, while a reference to a component needs "#Probe" after the path.
    Ref<GameObject> object;
    Ref<Probe> other;
    std::vector<Ref<GameObject>> list;
    ActionList onPoke;
    // Sum of the arguments passed to Poke, so a test can tell both that the operation ran and that
    // its argument arrived.
    int poked = 0;
    // Set only by awake(), which lets tests tell a component that was merely created and filled in
    // from one that was also woken.
    bool awoken = false;

    void awake() override { awoken = true; }
    void Poke(int by) { poked += by; }
};

}  // namespace

// These are the spellings that JSON may use for the enum, and their order shows in the error text
// "expected one of Calm, Wild".
ENGINE_ENUM_NAMES(Mood, {"Calm", Mood::Calm}, {"Wild", Mood::Wild});

namespace {

class SceneLoaderTest : public testing_support::EngineFixture {
protected:
    // Runs again for each test, because the test framework constructs a new fixture every time,
    // while the registry it fills is global. The strings here are the keys the JSON uses; a Probe
    // field left out of this chain would be reported as an unknown field.
    SceneLoaderTest() : loader(dir.path().string()) {
        TypeRegistry::global()
            .add<Probe>("Probe")
            .field("speed", &Probe::speed)
            .field("count", &Probe::count)
            .field("on", &Probe::on)
            .field("label", &Probe::label)
            .field("mood", &Probe::mood)
            .field("at2", &Probe::at2)
            .field("at3", &Probe::at3)
            .field("tint", &Probe::tint)
            .field("area", &Probe::area)
            .field("object", &Probe::object)
            .field("other", &Probe::other)
            .field("list", &Probe::list)
            .field("onPoke", &Probe::onPoke)
            .op("Poke", &Probe::Poke);
    }

    /// Loads scenes/<name>.json as the active scene; false with the errors on failure.
    bool load(const std::string& name) {
        // Emptied first so that errors.front() below belongs to this load and not to an earlier
        // one in the same test.
        errors.clear();
        SceneManager& sm = world().scenes();
        // Registering the same name again is expected, since some tests load one scene several
        // times. The callback captures the name by value because it belongs to the scene manager
        // from here on and may run after this call returns.
        sm.registerScene(name, [this, name](World& w, Scene&, std::string& error) {
            const bool ok = loader.loadSceneFile(w, name, errors);
            // Only the first error is passed on to the scene manager, where it becomes
            // lastError(). The "?" covers a refusal that came with no error, so the text is never
            // empty on failure.
            if (!ok) error = errors.empty() ? "?" : errors.front().text();
            return ok;
        });
        return sm.loadSceneNow(name);
    }
    // Gives null both when the path finds no object and when the object has no Probe, so a null
    // result alone does not tell which of the two went wrong.
    Probe* probe(const std::string& path) {
        GameObject* g = world().find(path);
        return g ? g->getComponent<Probe>() : nullptr;
    }

    // Must stay declared before loader: members are initialised in declaration order, and the
    // loader is constructed from this folder's path.
    wobble_test::TempDir dir;
    SceneLoader loader;
    std::vector<LoadError> errors;
};

TEST_F(SceneLoaderTest, EveryKindOfFieldAndReference) {
    // Paths start at the object that holds the component: "@Child/Leaf" goes down, "@/Other"
    // starts from the scene's top level and ".." goes up. Root refers to Other, which comes later
    // in the list, so references can only be resolved once all the objects exist. "@../..#Probe"
    // on Leaf climbs to Child, then to Root, and takes the Probe there.
    dir.write("scenes/Kinds.json", R"({"objects": [
      {"name": "Root", "tag": "NPC", "layer": 5, "transform": {"position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2]},
       "components": [{"type": "Probe", "speed": 1.5, "count": 7, "on": true, "label": "hi", "mood": "Wild",
                       "at2": [1, 2], "at3": {"x": 1, "y": 2, "z": 3}, "tint": "#FF000080", "area": [0, 1, 2, 3],
                       "object": "@Child/Leaf", "other": "@/Other#Probe", "list": ["@Child", "@/Other", "@Child/.."],
                       "onPoke": [{"target": "@/Other#Probe", "call": "Poke", "args": [2]},
                                  {"target": "@Child", "call": "SetActive", "args": [false]}]}],
       "children": [{"name": "Child", "children": [{"name": "Leaf", "active": false,
                       "components": [{"type": "Probe", "other": "@../..#Probe", "enabled": false}]}]}]},
      {"name": "Other", "components": [{"type": "Probe"}]}
    ]})");
    ASSERT_TRUE(load("Kinds")) << (errors.empty() ? "" : errors.front().text());
    Probe* p = probe("Root");
    ASSERT_NE(p, nullptr);
    GameObject& root = p->gameObject();
    EXPECT_EQ(root.tag(), "NPC");
    EXPECT_EQ(root.layer(), 5);
    EXPECT_EQ(root.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_NEAR(root.transform().localEulerAngles().z, 90, 1e-4);
    EXPECT_EQ(root.transform().localScale(), Vec3(2, 2, 1));  // a 2D scale keeps z at 1
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->count, 7);
    EXPECT_TRUE(p->on);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mood, Mood::Wild);
    EXPECT_EQ(p->at2, Vec2(1, 2));
    EXPECT_EQ(p->at3, Vec3(1, 2, 3));
    // "#FF000080" is read as red, green, blue, alpha in hex pairs: FF gives 1, 00 gives 0, and 80
    // is 128 of 255, about 0.5.
    EXPECT_EQ(p->tint, Color(1, 0, 0, 128.f / 255.f));
    EXPECT_EQ(p->area, (Rect{0, 1, 2, 3}));
    EXPECT_TRUE(p->awoken);

    // The child is checked for null before the deeper path below is followed, so a missing child
    // ends the test with a clear failure.
    GameObject* child = root.transform().find("Child") ? &root.transform().find("Child")->gameObject() : nullptr;
    ASSERT_NE(child, nullptr);
    GameObject* leaf = &root.transform().find("Child/Leaf")->gameObject();
    Probe* other = probe("Other");
    EXPECT_EQ(p->object.get(), leaf);
    EXPECT_EQ(p->other.get(), other);
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].get(), child);
    EXPECT_EQ(p->list[1].get(), &other->gameObject());
    EXPECT_EQ(p->list[2].get(), &root);  // ".." climbs to the parent

    // The inactive leaf still got its fields, and its component is disabled as the data says.
    Probe* leafProbe = leaf->getComponent<Probe>();
    EXPECT_FALSE(leaf->activeSelf());
    EXPECT_FALSE(leafProbe->enabled());
    EXPECT_EQ(leafProbe->other.get(), p);

    // Event entries run in order: a registered operation, then an object's SetActive.
    p->onPoke.invoke();
    EXPECT_EQ(other->poked, 2);
    EXPECT_FALSE(child->activeSelf());
}

// One row of the error table: the files to write and a single error that must be among those
// reported. The file, object path and field of the expected error are compared exactly. An empty
// object path or field is therefore also a claim, namely that the error belongs to the file as a
// whole or to no particular object.
struct ErrorCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    LoadError expected;  // message: a part of it
};

// The expected column for the deep file can be worked out. The opening brace is level 1 at column
// 1 and the bracket after "objects" is level 2 at column 13, so the bracket at column 13 + n is
// level 2 + n. The first level past 256 is 257, where n is 255, and that gives column 268.
TEST_F(SceneLoaderTest, ErrorsNameFileObjectAndField) {
    // 100,000 levels once overflowed the stack while the error message was being built.
    const std::string deep = R"({"objects": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    // Each template includes the next ten times: a million objects from six files.
    std::vector<std::pair<std::string, std::string>> fanOut = {{"scenes/S.json", R"({"objects": [{"template": "F0"}]})"}};
    // Writes F0 to F5, each with ten children made from the next template. Fully expanded that is
    // 1 + 10 + 100 and so on up to 1,000,000, or 1,111,111 objects, far above the limit of 20000.
    // The loader has to count while it builds, since no single file looks large.
    for (int level = 0; level < 6; ++level) {
        std::string kids;
        // The separator goes before every child except the first, which keeps the list valid JSON.
        // For level 0 and k = 1 the piece added is a comma followed by an object with template F1
        // and name K1.
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? ", " : "") + R"({"template": "F)" + std::to_string(level + 1) + R"(", "name": "K)" +
                    std::to_string(k) + "\"}";
        fanOut.push_back({"templates/F" + std::to_string(level) + ".json",
                          R"({"name": "F)" + std::to_string(level) + R"(", "children": [)" + kids + "]}"});
    }
    // Ends the chain. F5 includes F6, so without this file the case would report a missing
    // template instead of too many objects.
    fanOut.push_back({"templates/F6.json", R"({"name": "F6"})"});
    const std::vector<ErrorCase> cases = {
        {"JSON nested deeper than any scene, refused before anything recurses over it",
         {{"scenes/S.json", deep}},
         {"scenes/S.json", "", "", "JSON nested deeper than 256 levels at line 1 column 268"}},
        {"a key given twice in one object",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "name": "B"}]})"}},
         {"scenes/S.json", "", "name", "key \"name\" appears twice in one object"}},
        {"templates that multiply into more objects than a scene may make",
         fanOut,
         {"templates/F6.json", "/F0/F1/F2/F3/F4/F5/F6", "children", "the scene makes more than 20000 objects"}},
        {"a particle pool that would exhaust memory",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem", "maxParticles": 2000000000}]}]})"}},
         {"scenes/S.json", "/A", "ParticleSystem.maxParticles", "must be from 0 to 10000"}},
        {"a burst that would exhaust memory",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem", "bursts": [{"time": 0, "count": 2000000000}]}]}]})"}},
         {"scenes/S.json", "/A", "ParticleSystem.bursts", "at most 10000"}},
        {"malformed JSON, with line and column",
         {{"scenes/S.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}"}},
         {"scenes/S.json", "", "", "malformed JSON at line 2 column 16"}},
        {"number too large for a double (found by fuzzing: it threw out of the loader)",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "layer": 1e400}]})"}},
         {"scenes/S.json", "", "", "malformed JSON: [json.exception.out_of_range.406] number overflow"}},
        {"unknown component type",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})"}},
         {"scenes/S.json", "/A/B", "Nope", "unknown component type"}},
        {"unknown field",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "sped": 1}]}]})"}},
         {"scenes/S.json", "/A", "Probe.sped", "unknown field"}},
        {"wrong kind of value",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "seven"}]}]})"}},
         {"scenes/S.json", "/A", "Probe.count", "expected int"}},
        {"enum member that does not exist",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Sleepy"}]}]})"}},
         {"scenes/S.json", "/A", "Probe.mood", "expected one of Calm, Wild"}},
        {"reference that names nothing",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "object": "@Missing"}]}]})"}},
         {"scenes/S.json", "/A", "Probe.object", "\"@Missing\" names nothing"}},
        {"reference to a component the object lacks",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "@/B#Probe"}]}, {"name": "B"}]})"}},
         {"scenes/S.json", "/A", "Probe.other", "no Probe on /B"}},
        {"event entry calling an operation the target lacks",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onPoke": [{"target": "@#Probe", "call": "Jump"}]}]}]})"}},
         {"scenes/S.json", "/A", "Probe.onPoke", "Probe has no operation \"Jump\""}},
        {"template that includes itself",
         {{"scenes/S.json", R"({"objects": [{"template": "Loop"}]})"},
          {"templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop", "name": "Again"}]})"}},
         {"templates/Loop.json", "/Loop/Again", "template", "includes itself"}},
        {"missing template",
         {{"scenes/S.json", R"({"objects": [{"template": "Ghost"}]})"}},
         {"scenes/S.json", "/Ghost", "template", "no template \"Ghost\" (templates/Ghost.json)"}},
        {"template name that is a path",
         {{"scenes/S.json", R"({"objects": [{"template": "../scenes/S"}]})"}},
         {"scenes/S.json", "/../scenes/S", "template", "not a plain template name"}},
        {"name that is not a string",
         {{"scenes/S.json", R"({"objects": [{"name": 5}]})"}},
         {"scenes/S.json", "/GameObject", "name", "expected a string"}},
        {"layer out of range, even when it would wrap",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "layer": 4294967296}]})"}},
         {"scenes/S.json", "/A", "layer", "0..31"}},
        {"override that is not a list of fields",
         {{"scenes/S.json", R"({"objects": [{"template": "T", "set": {"#Probe": 3}}]})"},
          {"templates/T.json", R"({"name": "T", "components": [{"type": "Probe"}]})"}},
         {"scenes/S.json", "/T", "set.#Probe", "expected {field: value}"}},
        {"override without a component type",
         {{"scenes/S.json", R"({"objects": [{"template": "T", "set": {"Child": {"count": 1}}}]})"},
          {"templates/T.json", R"({"name": "T", "children": [{"name": "Child"}]})"}},
         {"scenes/S.json", "/T", "set.Child", "name the component"}},
    };
    // Each row gets its own folder, loader and world, so neither files nor objects left by one
    // case can affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wobble_test::TempDir data;
        for (const auto& [path, text] : c.files) data.write(path, text);
        SceneLoader l(data.path().string());
        World scratch;
        // The fixture's world is current until this point. It is made current again at the end of
        // the loop body, before scratch goes out of scope.
        scratch.makeCurrent();
        std::vector<LoadError> errs;
        // The loader is called here without a scene manager around it, so the test opens the batch
        // itself and then aborts it, because the load is expected to fail.
        scratch.beginBatch();
        EXPECT_FALSE(l.loadSceneFile(scratch, "S", errs));
        scratch.abortBatch();
        bool found = false;
        // One bad file may yield several errors, so a match anywhere in the list is enough. Extra
        // errors do not fail the case, but all of them are printed if the expected one is absent.
        for (const auto& e : errs)
            found = found || (e.file == c.expected.file && e.objectPath == c.expected.objectPath &&
                              e.field == c.expected.field && e.message.find(c.expected.message) != std::string::npos);
        std::string all;
        for (const auto& e : errs) all += e.text() + "\n";
        EXPECT_TRUE(found) << "got:\n" << all;
        scratch.clear();
        world().makeCurrent();
    }
}

TEST_F(SceneLoaderTest, RefusedSceneKeepsNothingAndTellsWhy) {
    dir.write("scenes/Bad.json", R"({"objects": [{"name": "Fine", "components": [{"type": "Probe"}]},
                                                  {"name": "Broken", "components": [{"type": "Probe", "on": 1}]}]})");
    // The object Fine is valid and comes first, yet it must vanish too, since one bad field
    // refuses the whole scene. The number 1 is not accepted for a bool.
    EXPECT_FALSE(load("Bad"));
    EXPECT_EQ(world().find("Fine"), nullptr);
    EXPECT_EQ(world().scenes().activeScene(), nullptr);
    // Shows how an error's text is put together: file, object path, field and message, joined by
    // colons. The search is for a part of the text, so wording after "expected bool" is free to
    // change.
    EXPECT_NE(world().scenes().lastError().find("scenes/Bad.json: /Broken: Probe.on: expected bool"), std::string::npos);
}

TEST_F(SceneLoaderTest, TemplateInstancesWithOverridesAndTemplateReferences) {
    // The template is inactive by default, and its "@Shine" is relative to the coin itself, so
    // each instance must end up pointing at its own child and not at a shared one.
    dir.write("templates/Coin.json", R"({"name": "Coin", "tag": "Item", "active": false,
        "components": [{"type": "Probe", "count": 1, "label": "coin", "object": "@Shine"}],
        "children": [{"name": "Shine", "components": [{"type": "Probe", "speed": 2}]}]})");
    // Keys under "set" are a path and a component type: "#Probe" is the one on the instance
    // itself, "Shine#Probe" the one on its child. "@..#Probe" is resolved from Shine, where the
    // overridden component sits, and so reaches Gold. "children" adds Extra next to the template's
    // own Shine instead of replacing it.
    dir.write("scenes/Shop.json", R"({"objects": [
        {"template": "Coin", "name": "Gold", "active": true, "transform": {"position": [4, 0, 0]},
         "set": {"#Probe": {"count": 10}, "Shine#Probe": {"speed": 9, "other": "@..#Probe"}},
         "children": [{"name": "Extra"}]},
        {"template": "Coin"},
        {"name": "Spawner", "components": [{"type": "Probe", "object": "@template:Coin", "other": "@template:Coin#Probe"}]}
    ]})");
    ASSERT_TRUE(load("Shop")) << (errors.empty() ? "" : errors.front().text());

    Probe* gold = probe("Gold");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->gameObject().tag(), "Item");
    EXPECT_EQ(gold->count, 10);         // overridden
    EXPECT_EQ(gold->label, "coin");     // kept from the template
    EXPECT_EQ(gold->gameObject().transform().position(), Vec3(4, 0, 0));
    Probe* shine = gold->object.get() ? gold->object->getComponent<Probe>() : nullptr;
    ASSERT_NE(shine, nullptr);          // the template's own relative reference
    EXPECT_EQ(&shine->gameObject(), &gold->gameObject().transform().find("Shine")->gameObject());
    EXPECT_FLOAT_EQ(shine->speed, 9);
    EXPECT_EQ(shine->other.get(), gold);  // relative to the overridden component's object
    EXPECT_NE(gold->gameObject().transform().find("Extra"), nullptr);

    // The plain instance keeps the template's values and its inactive flag.
    int coins = 0;
    // The plain instance is inactive, so the walk has to include inactive objects, or it would
    // never be counted. Gold does not match because it was renamed. The original behind
    // "@template:Coin" must not appear as a top-level Coin either, or the count would be 2.
    world().forEachObject(true, [&](GameObject& g) {
        if (g.name() == "Coin" && g.parent() == nullptr) {
            ++coins;
            EXPECT_FALSE(g.activeSelf());
            EXPECT_EQ(g.getComponent<Probe>()->count, 1);
        }
        return true;
    });
    EXPECT_EQ(coins, 1);

    // "@template:Name" gives an inactive original to copy, shared by every reference to it.
    Probe* spawner = probe("Spawner");
    ASSERT_NE(spawner->object.get(), nullptr);
    EXPECT_FALSE(spawner->object->activeInHierarchy());
    // An object reference and a component reference to the same template must lead to one
    // original, not to two separately built ones.
    EXPECT_EQ(spawner->other.get(), spawner->object->getComponent<Probe>());
    // The original stays untouched and inactive; the copy starts from its data and is switched on
    // by hand, as code that spawns from a template would do.
    GameObject* copy = world().instantiate(*spawner->object);
    copy->setActive(true);
    EXPECT_EQ(copy->getComponent<Probe>()->label, "coin");
}

TEST_F(SceneLoaderTest, FilesEditedBetweenLoadsAreReadAfresh) {
    // Parsed files are kept for the next load only while their text stays the same.
    dir.write("scenes/Shop.json", R"({"objects": [{"template": "Coin"}, {"template": "Coin", "name": "Two"}]})");
    // Rewrites the template with the given text as its count, leaving the scene file alone, so a
    // changed result can only come from reading the template again.
    const auto coin = [&](const std::string& count) {
        dir.write("templates/Coin.json", R"({"name": "Coin", "components": [{"type": "Probe", "count": )" + count + "}]}");
    };
    coin("1");
    ASSERT_TRUE(load("Shop"));
    // "Two" is looked up because its name is unique to one instance; the other keeps the
    // template's name Coin.
    EXPECT_EQ(probe("Two")->count, 1);
    coin("5");
    ASSERT_TRUE(load("Shop"));
    EXPECT_EQ(probe("Two")->count, 5);
    // A repeated key makes the whole file unreadable to the loader, although many JSON parsers
    // would accept it and keep one of the values.
    dir.write("templates/Coin.json", R"({"name": "Coin", "name": "Twice"})");
    for (int i = 0; i < 2; ++i) {  // a file that does not parse says so every time
        EXPECT_FALSE(load("Shop"));
        // load() has emptied the list, so on the second round the error must have been reported
        // anew and cannot be left over from the first.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().text().find("templates/Coin.json: name: key \"name\" appears twice"), std::string::npos)
            << errors.front().text();
    }
    // Both files change after the failures, and the next load must succeed, so a remembered
    // failure may not outlive the text that caused it.
    coin("7");
    dir.write("scenes/Shop.json", R"({"objects": [{"template": "Coin", "name": "Three"}]})");
    ASSERT_TRUE(load("Shop"));
    EXPECT_EQ(probe("Three")->count, 7);
}

// Covers the call in two settings: on its own, where the new object is already awake when the call
// returns, and inside a scene's build callback, where other objects are still waiting to be woken.
// A refusal in the second setting must discard only what the template itself made.
TEST_F(SceneLoaderTest, InstantiateTemplateRefusesBadDataWithoutSpoilingASceneBeingBuilt) {
    dir.write("templates/Good.json", R"({"name": "Good", "components": [{"type": "Probe", "count": 3}]})");
    dir.write("templates/Bad.json", R"({"name": "Bad", "components": [{"type": "Probe", "count": false}]})");
    std::vector<LoadError> errs;
    GameObject* good = loader.instantiateTemplate(world(), "Good", nullptr, errs);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(good->getComponent<Probe>()->awoken);

    // A scene built in code that instantiates a broken template: the rest of the scene still wakes.
    Probe* keeper = nullptr;
    world().scenes().registerScene("Code", [&](World& w, Scene&, std::string&) {
        // Created before the bad template is tried, so its waking is still pending when the
        // refusal happens. That is the state which could be lost.
        keeper = w.createObject("Keeper")->addComponent<Probe>();
        EXPECT_EQ(loader.instantiateTemplate(w, "Bad", nullptr, errs), nullptr);
        return true;
    });
    ASSERT_TRUE(world().scenes().loadSceneNow("Code"));
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->awoken);
    ASSERT_FALSE(errs.empty());
    // The message ends with the value that was found, here false, after the type that was wanted.
    EXPECT_EQ(errs.back().text(), "templates/Bad.json: /Bad: Probe.count: expected int, got false");
    frames(1);
    // Checked after a frame has run: nothing of the refused template may be left in the world.
    EXPECT_EQ(world().find("Bad"), nullptr);
}

TEST_F(SceneLoaderTest, ValidateAllReportsEveryFileInOrder) {
    // NotBuiltYet has no file and still yields no error below, so a name may be listed in the
    // index before its scene exists.
    dir.write("scenes/index.json", R"({"scenes": ["A", "B", "NotBuiltYet"]})");
    dir.write("scenes/A.json", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "speed": "fast"}]}]})");
    dir.write("scenes/B.json", R"({"objects": [{"template": "Pool"}]})");
    // A template that names itself (a pool of its own copies) is fine.
    dir.write("templates/Pool.json", R"({"name": "Pool", "components": [{"type": "Probe", "object": "@template:Pool"}]})");
    dir.write("templates/Z.json", R"({"name": "Z", "components": [{"type": "Missing"}]})");
    const auto errs = loader.validateAll();
    std::vector<std::string> texts;
    for (const auto& e : errs) texts.push_back(e.text());
    // The whole list is compared, so the valid scene B and template Pool must add nothing, and
    // errors from scenes must come before those from templates.
    EXPECT_EQ(texts, (std::vector<std::string>{"scenes/A.json: /X: Probe.speed: expected float, got \"fast\"",
                                               "templates/Z.json: /Z: Missing: unknown component type"}));
    EXPECT_EQ(World::current(), &world());  // validation leaves the running world current
}

TEST_F(SceneLoaderTest, ValidateAllReportsSpritesMissingFromTheAtlas) {
    dir.write("scenes/index.json", R"({"scenes": ["A"]})");
    // The two names differ only in swapped letters. No art is written to the temporary folder, so
    // the test depends on an atlas from elsewhere that does contain ui/coin; renaming that sprite
    // would make the first object fail as well.
    dir.write("scenes/A.json", R"({"objects": [{"name": "Known", "components": [{"type": "SpriteRenderer", "sprite": "ui/coin"}]},
                                               {"name": "Typo", "components": [{"type": "SpriteRenderer", "sprite": "ui/coni"}]}]})");
    const auto errs = loader.validateAll();
    ASSERT_EQ(errs.size(), 1u) << errs.front().text();
    EXPECT_EQ(errs[0].text(), "scenes/A.json: /Typo: SpriteRenderer.sprite: no sprite \"ui/coni\" in the art atlas (data/art/ui/coni.svg)");
}

TEST_F(SceneLoaderTest, SceneIndexRegistersDataScenesOverCodeScenes) {
    // Registered from code first, so the load further down shows which of the two versions of Home
    // wins once the index has been read.
    world().scenes().registerScene("Home", [](World& w, Scene&, std::string&) {
        w.createObject("FromCode");
        return true;
    });
    dir.write("scenes/index.json", R"({"scenes": ["Startup", "Home"]})");
    dir.write("scenes/Home.json", R"({"objects": [{"name": "FromData"}]})");
    std::vector<LoadError> errs;
    // Succeeds although Startup has no file here, because registering takes only the names; a
    // scene's own file is needed when that scene is loaded.
    ASSERT_TRUE(loader.registerScenes(world().scenes(), errs));
    // The index follows the position in the file, Startup 0 and Home 1, even though Home was
    // registered first from code.
    EXPECT_EQ(world().scenes().indexOf("Home"), 1);
    ASSERT_TRUE(world().scenes().loadSceneNow("Home"));
    EXPECT_NE(world().find("FromData"), nullptr);
    EXPECT_EQ(world().find("FromCode"), nullptr);

    // A name listed twice would shift every later index.
    dir.write("scenes/index.json", R"({"scenes": ["Startup", "Home", "Startup"]})");
    EXPECT_FALSE(loader.registerScenes(world().scenes(), errs));
    EXPECT_NE(errs.back().text().find("scenes/index.json: scenes: scene \"Startup\" is listed twice"), std::string::npos);
    // The refused list must leave the earlier registration as it was, so Home is still at index 1.
    EXPECT_EQ(world().scenes().indexOf("Home"), 1);

    // Scene names become file names, so one that contains a path is refused, as it is for
    // templates.
    dir.write("scenes/index.json", R"({"scenes": ["Startup", "../etc"]})");
    EXPECT_FALSE(loader.registerScenes(world().scenes(), errs));
    EXPECT_NE(errs.back().text().find("scenes/index.json: scenes: expected scene names"), std::string::npos);
}

}  // namespace

namespace {

// A data scene that is broken by the time it is asked for (a wrong field, or its file gone)
// leaves the running scene as it was, and the error names the file and the field.
TEST_F(SceneLoaderTest, BrokenSceneLeavesTheRunningSceneAndNamesFileAndField) {
    dir.write("scenes/index.json", R"({"scenes": ["Startup", "Home"]})");
    dir.write("scenes/Startup.json", R"({"objects": [{"name": "Intro", "components": [{"type": "Probe"}]}]})");
    dir.write("scenes/Home.json", R"({"objects": [{"name": "Room"}]})");
    std::vector<LoadError> errs;
    ASSERT_TRUE(loader.registerScenes(world().scenes(), errs));
    ASSERT_TRUE(world().scenes().loadSceneNow("Startup"));
    frames(1);
    // Kept so that later checks can compare the address: an equal scene that had been rebuilt
    // would hold a different Probe.
    Probe* intro = world().find("Intro")->getComponent<Probe>();

    std::vector<std::string> failures;
    world().scenes().onLoadFailed = [&](const std::string& name, const std::string& message) {
        failures.push_back(name + ": " + message);
    };
    // The file is broken only after registration, so the mistake can surface no earlier than the
    // load itself.
    dir.write("scenes/Home.json",
              R"({"objects": [{"name": "Room", "components": [{"type": "Probe", "speed": "fast"}]}]})");
    // Index 1 is Home, the second name in the index file. The load runs over the following frames,
    // so its result is checked only after some have passed.
    auto op = world().scenes().loadSceneAsync(1);
    frames(3);
    EXPECT_TRUE(op->isDone());  // waiting on it never hangs
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Home: scenes/Home.json: /Room: Probe.speed: expected float"), std::string::npos)
        << failures[0];
    ASSERT_NE(world().find("Intro"), nullptr);
    EXPECT_EQ(world().find("Intro")->getComponent<Probe>(), intro);  // the same scene, never rebuilt
    EXPECT_EQ(world().scenes().activeScene()->name(), "Startup");

    std::filesystem::remove(dir.path() / "scenes" / "Home.json");
    EXPECT_TRUE(world().scenes().loadScene("Home"));  // still listed: the failure comes at the switch
    frames(1);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[1].find("scenes/Home.json"), std::string::npos) << failures[1];
    EXPECT_EQ(world().find("Intro")->getComponent<Probe>(), intro);

    // Putting a good file back is enough: Home is still registered, and neither earlier failure
    // prevents a new attempt.
    dir.write("scenes/Home.json", R"({"objects": [{"name": "Room"}]})");
    world().scenes().loadScene("Home");
    frames(1);
    EXPECT_EQ(world().scenes().activeScene()->name(), "Home");
    EXPECT_NE(world().find("Room"), nullptr);
    // Still two, one for the wrong field and one for the deleted file, so the load that worked
    // reported nothing.
    EXPECT_EQ(failures.size(), 2u);
}

}  // namespace
