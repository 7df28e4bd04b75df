// The behaviour lifecycle, as a table of situations and the calls each must produce.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {
// A global because Recorders are made by the engine and have no other way to reach the test's
// list. While it is null, calls are dropped.
std::vector<std::string>* gCalls = nullptr;

// Logs each call as label.method into one flat list, so the order can be compared across objects
// as well as within one.
class Recorder : public Behaviour {
public:
    std::string label = "r";
    void awake() override { rec("awake"); }
    void onEnable() override { rec("onEnable"); }
    void start() override { rec("start"); }
    void update() override { rec("update"); }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }

private:
    void rec(const char* what) {
        if (gCalls) gCalls->push_back(label + "." + what);
    }
};

class LifecycleTest : public testing_support::EngineFixture {
protected:
    LifecycleTest() {
        gCalls = &calls;
        // The registry is global and this constructor runs for each test, so the same name is
        // added again and again and has to be accepted.
        TypeRegistry::global().add<Recorder>("Recorder").field("label", &Recorder::label);
    }
    // Runs before the calls member and the base fixture are destroyed, so a Recorder torn down
    // with the base finds null instead of a dead vector.
    ~LifecycleTest() override { gCalls = nullptr; }

public:
    // Empties the list as it returns it, so each check sees only what happened since the last one.
    // It is public because the table's lambdas reach it through a LifecycleTest&, where C++
    // refuses a derived class protected access.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// act sets up the situation and may check things midway. The loop below then runs one more frame
// and compares what was logged since the last take() with expected.
struct Case {
    const char* name;
    std::function<void(World&, LifecycleTest&)> act;
    Calls expected;
};
}  // namespace

TEST_F(LifecycleTest, Table) {
    const std::vector<Case> cases = {
        {"created active: awake and onEnable at once, start and update next frame",
         [](World& w, LifecycleTest&) { w.createObject("a")->addComponent<Recorder>(); },
         {"r.awake", "r.onEnable", "r.start", "r.update"}},
        {"created inactive: nothing until activated",
         [](World& w, LifecycleTest& t) {
             GameObject* g = w.createObject("a");
             g->setActive(false);
             g->addComponent<Recorder>();
             t.frames(1);
             EXPECT_TRUE(t.take().empty());
             g->setActive(true);
         },
         {"r.awake", "r.onEnable", "r.start", "r.update"}},
        {"deactivated and reactivated: no second awake or start",
         [](World& w, LifecycleTest& t) {
             GameObject* g = w.createObject("a");
             g->addComponent<Recorder>();
             t.frames(1);
             // Drops the calls of the first frame, start among them, so expected holds only what
             // the switch off and on causes.
             t.take();
             g->setActive(false);
             g->setActive(true);
         },
         {"r.onDisable", "r.onEnable", "r.update"}},
        {"destroyed while active: onDisable then onDestroy at the end of the frame",
         [](World& w, LifecycleTest& t) {
             GameObject* g = w.createObject("a");
             g->addComponent<Recorder>();
             t.frames(1);
             t.take();
             w.destroy(g);
             // destroy() makes the object inactive at once, but its callbacks wait for the frame
             // that the loop runs. That frame brings no r.update either.
             EXPECT_FALSE(g->activeInHierarchy());
             EXPECT_TRUE(t.take().empty());
         },
         {"r.onDisable", "r.onDestroy"}},
        {"destroyed while inactive (awoken before): only onDestroy",
         [](World& w, LifecycleTest& t) {
             GameObject* g = w.createObject("a");
             g->addComponent<Recorder>();
             t.frames(1);
             g->setActive(false);
             // Throws away the onDisable logged by the line above, leaving only what destruction
             // itself calls.
             t.take();
             w.destroy(g);
         },
         {"r.onDestroy"}},
        {"child of an inactive parent: wakes with the parent",
         [](World& w, LifecycleTest& t) {
             GameObject* p = w.createObject("p");
             p->setActive(false);
             // The child's own flag stays on; the parent alone holds it back.
             w.createObject("c", &p->transform())->addComponent<Recorder>();
             t.frames(1);
             EXPECT_TRUE(t.take().empty());
             p->setActive(true);
         },
         {"r.awake", "r.onEnable", "r.start", "r.update"}},
        {"copied under an active parent and deactivated at once",
         [](World& w, LifecycleTest& t) {
             GameObject* tmpl = w.createObject("tmpl");
             tmpl->setActive(false);
             tmpl->addComponent<Recorder>()->label = "copy";
             GameObject* parent = w.createObject("parent");
             tmpl->setActive(true);
             t.take();  // the template itself woke when activated
             // The original has had its awake by now and is inactive again. The copy must still
             // log an awake of its own.
             tmpl->setActive(false);
             t.take();
             GameObject* c = w.instantiate(*tmpl, &parent->transform());
             // On and off with no frame between: awake and onEnable run, but start never gets its
             // turn, not even in the frame that follows.
             c->setActive(true);
             c->setActive(false);
         },
         {"copy.awake", "copy.onEnable", "copy.onDisable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing tears down the last case's objects, which logs their onDisable and onDestroy.
        // take() must come after it, or those calls would count towards this case.
        world().clear();
        take();
        c.act(world(), *this);
        frames(1);
        EXPECT_EQ(take(), c.expected);
    }
}

TEST_F(LifecycleTest, DisabledComponentAwakesButIsNotEnabledOrStarted) {
    GameObject* g = world().createObject("a");
    g->setActive(false);
    auto* r = g->addComponent<Recorder>();
    // Set before the object first becomes active. Awake depends on the object alone, onEnable and
    // start on the component being enabled too.
    r->setEnabled(false);
    g->setActive(true);
    frames(2);
    EXPECT_EQ(take(), (Calls{"r.awake"}));
    // The start that was held back is not lost: it comes with the first enabling, after onEnable.
    r->setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), (Calls{"r.onEnable", "r.start", "r.update"}));
}

namespace {
// A single instance published in a static field, as the game's managers do.
class Single : public Behaviour {
public:
    static Single* instance;
    // Read in awake, so it must be set before that. A scene's builder can still set it after
    // addComponent, as waking waits for the builder to finish.
    bool survives = false;
    void awake() override {
        // A later instance removes its whole object and leaves the field alone, so the first one
        // keeps its place.
        if (instance && instance != this) {
            world().destroy(&gameObject());
            return;
        }
        instance = this;
        if (survives) world().dontDestroyOnLoad(&gameObject());
    }
    void onDestroy() override {
        // Only the holder clears the field; a duplicate on its way out must not wipe the
        // survivor's entry.
        if (instance == this) instance = nullptr;
    }
};
Single* Single::instance = nullptr;
}  // namespace

TEST_F(LifecycleTest, SceneSwitchTearsDownOldSceneBeforeNewAwake) {
    TypeRegistry::global().add<Single>("Single");
    auto& scenes = world().scenes();
    scenes.registerScene("A", [](World& w, Scene&, std::string&) {
        w.createObject("mgr")->addComponent<Single>();
        w.createObject("old")->addComponent<Recorder>()->label = "old";
        return true;
    });
    scenes.registerScene("B", [](World& w, Scene&, std::string&) {
        w.createObject("mgr")->addComponent<Single>();
        // The label is set after addComponent, yet new.awake is expected below: objects made by a
        // builder do not wake until it has returned.
        w.createObject("new")->addComponent<Recorder>()->label = "new";
        return true;
    });
    ASSERT_TRUE(scenes.loadSceneNow("A"));
    Single* first = Single::instance;
    frames(1);
    take();
    ASSERT_TRUE(scenes.loadScene("B"));
    frames(1);  // the switch happens at the end of this frame
    // The old scene gets its normal update before the switch. There is no new.start, because the
    // new objects wake at the end of the frame and start belongs to the next one.
    EXPECT_EQ(take(), (Calls{"old.update", "old.onDisable", "old.onDestroy", "new.awake", "new.onEnable"}));
    // The old manager went before the new one woke, so the new one is the instance.
    ASSERT_NE(Single::instance, nullptr);
    // The scene's name tells the two managers apart. Comparing with first would not, since the new
    // object may be given the freed address.
    EXPECT_EQ(Single::instance->gameObject().scene()->name(), "B");
    (void)first;
    EXPECT_EQ(world().findObjectsOfType<Single>().size(), 1u);
    world().clear();
    EXPECT_EQ(Single::instance, nullptr);
}

TEST_F(LifecycleTest, SurvivingObjectOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    TypeRegistry::global().add<Single>("Single");
    auto& scenes = world().scenes();
    for (const char* name : {"A", "B"}) {
        scenes.registerScene(name, [](World& w, Scene&, std::string&) {
            w.createObject("music")->addComponent<Single>()->survives = true;
            w.createObject("local");
            return true;
        });
    }
    ASSERT_TRUE(scenes.loadSceneNow("A"));
    Single* survivor = Single::instance;
    // Reads empty if its target is destroyed, so it shows that the survivor is alive, which the
    // raw pointer cannot.
    Ref<Single> ref(survivor);
    scenes.loadScene("B");
    // The switch ends the first frame. The second lets the copy from B, which destroys itself in
    // awake, go away before the count.
    frames(2);
    EXPECT_TRUE(ref);
    EXPECT_EQ(Single::instance, survivor);
    EXPECT_EQ(world().findObjectsOfType<Single>().size(), 1u);
    EXPECT_NE(world().find("local"), nullptr);
    // The surviving scene is searched last.
    EXPECT_EQ(world().loadedScenes().back(), world().persistentScene());
    world().clear();
}

TEST_F(LifecycleTest, AsyncLoadSwitchesWhenDone) {
    auto& scenes = world().scenes();
    // loadSceneAsync takes a position in this list, so 1 below means S1.
    scenes.setSceneList({"S0", "S1"});
    scenes.registerScene("S0", [](World& w, Scene&, std::string&) { return w.createObject("zero") != nullptr; });
    scenes.registerScene("S1", [](World& w, Scene&, std::string&) { return w.createObject("one") != nullptr; });
    scenes.loadSceneNow("S0");
    auto op = scenes.loadSceneAsync(1);
    EXPECT_FALSE(op->isDone());
    frames(1);
    // After one frame the load is still pending and the old scene untouched; the second frame
    // makes the switch.
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(world().find("zero"), nullptr);
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world().find("zero"), nullptr);
    EXPECT_NE(world().find("one"), nullptr);
    EXPECT_EQ(scenes.activeScene()->name(), "S1");
}

TEST_F(LifecycleTest, TheCheckBeforeASwitchGuardsOnlyRunningScenes) {
    auto& scenes = world().scenes();
    int checks = 0, builds = 0;
    bool buildable = false;
    scenes.registerScene("A", [&](World& w, Scene&, std::string& error) {
        ++builds;
        // Made before the result is known, so a failing build leaves an object behind that the
        // loader has to remove.
        w.createObject("a");
        if (!buildable) error = "a.json: broken";
        return buildable;
    }, [&](std::string& error) {
        ++checks;
        if (!buildable) error = "a.json: broken";
        return buildable;
    });
    // With nothing running the build alone decides, without a dry build first; a broken first
    // scene still fails whole, with the build's own message.
    EXPECT_FALSE(scenes.loadSceneNow("A"));
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(world().find("a"), nullptr);
    EXPECT_EQ(scenes.lastError(), "a.json: broken");
    buildable = true;
    ASSERT_TRUE(scenes.loadSceneNow("A"));
    EXPECT_EQ(checks, 0);
    ASSERT_TRUE(scenes.loadSceneNow("A"));
    // A is running now, so the check goes first and the build follows. The three builds are the
    // failed one and two good ones.
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(builds, 3);
    // With a scene running, a failing check keeps it; the build is never tried.
    buildable = false;
    EXPECT_FALSE(scenes.loadSceneNow("A"));
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(builds, 3);
    EXPECT_NE(world().find("a"), nullptr);
}

TEST_F(LifecycleTest, FailedSceneIsNeverHalfBuilt) {
    auto& scenes = world().scenes();
    scenes.registerScene("Bad", [](World& w, Scene&, std::string& error) {
        w.createObject("half")->addComponent<Recorder>();
        error = "broken.json: /half: unknown field";
        return false;
    });
    LogCapture log;
    EXPECT_FALSE(scenes.loadSceneNow("Bad"));
    EXPECT_EQ(world().find("half"), nullptr);
    EXPECT_TRUE(take().empty());  // nothing of it woke
    EXPECT_TRUE(log.contains("unknown field"));
    // An unregistered name is refused when asked for, not at the end of the frame.
    EXPECT_FALSE(scenes.loadScene("Nowhere"));
}
