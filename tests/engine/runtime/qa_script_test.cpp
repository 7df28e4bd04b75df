// QA scripts: the parser refuses malformed lines up front, and the runner drives a small scene
// built in code through the real frame loop and input path.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/assets/temp_dir.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_platform.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/camera.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/runtime/qa_parse.hpp"
#include "engine/runtime/qa_script.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/key_button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

using namespace engine;
using Json = nlohmann::json;

namespace {

/// Counts clicks on its collider into the settings store, as a world button would.
class ClickCounter : public Behaviour {
public:
    void onPointerUpAsButton() override { Count("clicked"); }
    // Bound to the UI button's onClick in the Lab scene. Its own key lets a script tell a UI click
    // from a click on the collider.
    void Played() { Count("played"); }

private:
    void Count(const char* key) {
        auto& s = world().settings();
        // A missing key counts as 0, so the first click stores 1. Until then a script's setting
        // query reads none.
        s.setInt(key, s.getInt(key, 0) + 1);
    }
};

// The component scripts query and call by name. Its fields and operations are reachable because
// the fixture registers them under "Meter".
class Meter : public Behaviour {
public:
    // Shared by all Meters and not tied to a scene. It backs the need "fun", and the relaunch test
    // expects it to read 0 again afterwards.
    static float total;
    static int launches;
    float level = 1;
    std::string kind = "plain";
    // Lets the query text:/Meters answer, although that object has no Text component.
    std::string text = "hello";
    std::string language;
    bool mouseTouches = false;

    void awake() override { ++launches; }
    // Raises this instance's level and the shared total by the same amount, but returns only the
    // level: from the starting level 1, Add 2.5 returns 3.5 while total goes from 0 to 2.5.
    float Add(float by) {
        level += by;
        total += by;
        return level;
    }
    // Touches each device service once and keeps what it saw in registered fields, so a script can
    // check it with field, events and log queries.
    void Buzz() {
        auto* device = world().service<DeviceServices>();
        device->vibrate(20);
        device->openUrl("https://example.org");
        language = device->systemLanguage();
        // Read at the time of the call, so the platform command must come before Buzz: phone is
        // expected to give false, desktop true.
        mouseTouches = InputPlatform::of(world()).emulatesTouchWithMouse();
        log::info("buzzed in ", language);
    }
};
/// Asks for a scene change when it starts, as a loading screen would.
class Hopper : public Behaviour {
public:
    // Hop itself loads without error. This request comes while the `scene Hop` command is still
    // running, so its failure is charged to that command.
    void start() override { world().scenes().loadScene("Broken"); }
};

float Meter::total = 0;
int Meter::launches = 0;

// The outcome of one run: the exit code and each printed line parsed as JSON.
struct ScriptRun {
    /// Every command line of the output passed.
    friend void expectAllPassed(const ScriptRun& r) {
        // Lines without "ok", such as the closing summary, are passed over. Each failing line is
        // shown whole, so one run reports every failure.
        for (const auto& j : r.lines)
            if (j.contains("ok")) {
                EXPECT_TRUE(j["ok"].get<bool>()) << j.dump();
            }
    }
    int code = -1;
    std::vector<Json> lines;
    /// The output line of a script line.
    const Json* at(int line) const {
        // Script lines count from 1 and include comments. The result is null when no output
        // carries that line number, and the tests dereference it directly, so ask only for lines
        // that hold a command. The pointer refers into `lines` and lives no longer than this
        // ScriptRun.
        for (const auto& j : lines)
            if (j.contains("line") && j["line"] == line) return &j;
        return nullptr;
    }
};

// Holds the game side of a script run: registered types, the need table and the scenes. The engine
// is not made here; hooks.setup receives it during runQaScript.
class QaScriptTest : public ::testing::Test {
protected:
    QaScriptTest() {
        // The registry is global while this constructor runs for each test, so tests sharing a
        // process register the same types again.
        auto& r = TypeRegistry::global();
        r.add<ClickCounter>("ClickCounter");
        // These strings are what scripts write: #Meter selects the type, .level a field, and Add
        // or Buzz an operation. Renaming one breaks the scripts below, not the build.
        r.add<Meter>("Meter")
            .field("level", &Meter::level)
            .field("kind", &Meter::kind)
            .field("text", &Meter::text)
            .field("language", &Meter::language)
            .field("mouseTouches", &Meter::mouseTouches)
            .staticField("total", &Meter::total)
            .op("Add", &Meter::Add)
            .op("Buzz", &Meter::Buzz);
        // Statics outlive a test, so without this reset one test's Add calls would show in the
        // next test's totals.
        Meter::total = 0;
        Meter::launches = 0;
        // Ties the script name need:fun to the registered static field, so `expect need:fun` reads
        // Meter::total.
        hooks.needs = {{"fun", "Meter.total"}};
        hooks.setup = [](Engine& eng, std::string&) {
            SceneManager& scenes = eng.world().scenes();
            // Start comes first, and that is the scene expected after a relaunch. Broken and Hop
            // are not listed but can still be loaded by name.
            scenes.setSceneList({"Start", "Lab"});
            // Fails on purpose. The failure test compares this text in full, with the scene name
            // put in front of it.
            scenes.registerScene("Broken", [](World&, Scene&, std::string& error) {
                error = "scenes/Broken.json: /Pet: Pet.LoseValueX: expected float";
                return false;
            });
            scenes.registerScene("Hop", [](World& w, Scene&, std::string&) {
                w.createObject("Hopper")->addComponent<Hopper>();
                return true;
            });
            scenes.registerScene("Start", [](World& w, Scene&, std::string&) {
                w.createObject("Boot");
                return true;
            });
            scenes.registerScene("Lab", [](World& w, Scene&, std::string&) {
                GameObject* cam = w.createObject("Main Camera");
                cam->setTag("MainCamera");
                cam->transform().setPosition({0, 0, -10});
                cam->addComponent<Camera>();
                GameObject* button = w.createObject("Button");
                // Scripts tap in world units, so `tap 2 1` hits this button and `tap 5 5` misses
                // it.
                button->transform().setPosition({2, 1, 0});
                button->addComponent<BoxCollider2D>();
                button->addComponent<ClickCounter>();
                // A UI button at the lower right, and its label.
                GameObject* canvas = w.createObject("Canvas");
                canvas->addComponent<Canvas>();
                canvas->addComponent<CanvasScaler>();
                GameObject* play = w.createObject("Play", &canvas->transform());
                auto* rect = play->addComponent<RectTransform>();
                // Both anchors sit at one point, so the button's centre follows the screen size:
                // 0.8 * 800 = 640 and 0.2 * 600 = 120 on an 800x600 screen.
                rect->setAnchorMin({0.8f, 0.2f});
                rect->setAnchorMax({0.8f, 0.2f});
                rect->setSizeDelta({200, 100});
                play->addComponent<Text>()->setText("Go");  // a graphic, so the ray-cast hits it
                // The listener is the ClickCounter on the world button, but through Played, so a
                // UI click raises "played" and leaves "clicked" alone.
                play->addComponent<Button>()->onClick.addListener(button->getComponent<ClickCounter>()->bind(&ClickCounter::Played));
                play->addComponent<KeyButton>()->key = "Space";
                // A child of the button with its own graphic: clicking the label must still count
                // as clicking Play.
                GameObject* label = w.createObject("Label", &play->transform());
                label->addComponent<RectTransform>();
                label->addComponent<Text>()->setText("Play");
                GameObject* meters = w.createObject("Meters");
                // Two Meters on one object. A bare /Meters#Meter reaches the plain one, added
                // first; the fancy one needs the filter [kind=fancy] and keeps level 1 when the
                // first is raised.
                meters->addComponent<Meter>();
                meters->addComponent<Meter>()->kind = "fancy";
                GameObject* hidden = w.createObject("Hidden", &meters->transform());
                hidden->addComponent<Meter>();
                // Inactive, so `*#Meter` skips it and `**#Meter` includes it. The expected counts
                // are 1 and 2, not 2 and 3, because the two Meters on one object count once.
                hidden->setActive(false);
                GameObject* body = w.createObject("Body", &meters->transform());
                // The parent stays at the origin, so the world position queried by the script is
                // also y 3.
                body->transform().setLocalPosition({0, 3, 0});
                auto* skeleton = body->addComponent<SkeletonAnimation>();
                skeleton->setAnimation(0, "idle", true);
                return true;
            });
            return true;
        };
    }

    // Runs the whole script before returning, then parses the output line by line. Json::parse
    // throws on anything that is not JSON, so stray output fails the test.
    ScriptRun run(const std::string& script, QaRunOptions options = {}) {
        std::ostringstream out;
        ScriptRun r;
        r.code = runQaScript(script, options, hooks, out);
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line)) r.lines.push_back(Json::parse(line));
        return r;
    }

    // Handed to every run of a test, so two runs in one test share these hooks but, without a
    // settings path, no settings.
    QaGameHooks hooks;
};

TEST(QaParseTest, MalformedLinesAreRefusedWithTheirLineNumbers) {
    // Each bad line is paired with a piece of the message it must produce. A piece is enough, so
    // the rest of the wording may change.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump 3", "unknown command \"jump\""},
        {"wait", "usage: wait SECONDS"},
        {"wait soon", "expected a number"},
        {"wait -1", "back in time"},
        {"wait 1e12", "at most 86400 seconds"},
        {"frames 2.5", "whole number"},
        {"frames 99999999999", "from 0 to 100000000"},
        {"down 5000 1 2", "the finger must be from 0 to 999"},
        {"tap 1", "usage: tap X Y"},
        {"tap 1 1e300", "too far away"},
        {"down x 1 2", "the finger"},
        {"mouse press 1 2", "mouse down|move|up"},
        {"key Left", "usage: key NAME down|up|press"},
        {"key Left hold", "usage: key NAME down|up|press"},
        {"platform toaster", "platform desktop|phone"},
        {"screen 0 100", "from 1 to 16384"},
        {"set k int 1.5", "whole number"},
        {"set k int 9999999999", "32-bit"},
        {"set k bool 1", "int|float|string"},
        {"expect need:fun", "usage: expect"},
        {"expect need:sleep == 1", "unknown need \"sleep\" (needs: fun)"},
        {"expect time === 1", "unknown operator"},
        {"expect time ~ 1", "TOLERANCE"},
        {"expect time ~ 1 -0.5", "negative"},
        {"expect time ~ abc 0.1", "~ compares numbers"},
        {"expect field:/A.level == 1", "needs a #Type"},
        {"expect field:/A#Meter == 1", "expected .field"},
        {"expect transform:/A.size == 1", "expected transform:PATH.position"},
        {"expect shoe:/A == 1", "unknown query"},
        {"expect log:contains", "needs the text"},
        {"click /A#", "empty component type"},
        {"click *#Meter[level]", "[field=value]"},
        {"click /A#Meter[level=1", "unclosed"},
        {"click //A", "names no object"},
        {"call /A", "usage: call PATH"},
        {"dump everything", "dump settings|needs|tree|log|events"},
        {"scene \"Home", "unterminated quote"},
        {"mouse@px down 1 2", "@px form"},
        {"\"scene\" Home", "never quoted"},
    };
    // The parser is told which needs exist, which is how need:sleep is refused before anything
    // runs.
    const QaLanguage lang{{"fun"}};
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        std::vector<QaParseError> errors;
        // The bad line is the fourth: the comment and the blank line before it count towards the
        // number reported. The valid `scene Home` is still returned, so one error does not discard
        // the other commands.
        const auto commands = parseQaScript("# a comment\n\nscene Home\n" + line + "\n", lang, errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].line, 4);
        EXPECT_NE(errors[0].message.find(message), std::string::npos) << errors[0].message;
        EXPECT_EQ(commands.size(), 1u);
    }
}

TEST(QaParseTest, WordsPathsAndQueries) {
    std::vector<QaWord> words;
    std::string error;
    // Quotes may open in the middle of a word and keep its spaces. They are removed from the text,
    // and `quoted` records that they were there.
    ASSERT_TRUE(splitQaLine(R"(expect text:"/Menu/Coin Label" == "1 0" # counts *#Pet)", words, error));
    ASSERT_EQ(words.size(), 4u);  // the comment is dropped, the # inside a path is not one
    EXPECT_EQ(words[1].text, "text:/Menu/Coin Label");
    EXPECT_EQ(words[3].text, "1 0");
    EXPECT_TRUE(words[3].quoted);

    QaPath p;
    // The start of a path sets its kind: `*` for active objects, `**` for inactive ones too, `/`
    // for an absolute path, whose leading slash is dropped from objectPath.
    ASSERT_TRUE(parseQaPath("*#AccessoriesItem[type=Glasses]", p, error)) << error;
    EXPECT_EQ(p.kind, QaPath::Kind::AnyActive);
    EXPECT_EQ(p.type, "AccessoriesItem");
    EXPECT_EQ(p.filterField, "type");
    EXPECT_EQ(p.filterValue, "Glasses");
    ASSERT_TRUE(parseQaPath("**#Pet", p, error));
    EXPECT_EQ(p.kind, QaPath::Kind::Any);
    ASSERT_TRUE(parseQaPath("/Home/Pet.v2/Body", p, error));
    EXPECT_EQ(p.kind, QaPath::Kind::Absolute);
    EXPECT_EQ(p.objectPath, "Home/Pet.v2/Body");

    const QaLanguage lang{{"food"}};
    QaQuery q;
    // The return value is the number of words used: 1 here, 2 for log:contains, whose text is a
    // word of its own. Dots in the object name and inside the brackets do not start the member
    // path; only those after the closing bracket do.
    ASSERT_EQ(parseQaQuery({{"field:/Pet.v2#Pet[speed=1.5].accessories.0"}}, 0, lang, q, error), 1) << error;
    EXPECT_EQ(q.path.objectPath, "Pet.v2");
    EXPECT_EQ(q.path.filterValue, "1.5");
    EXPECT_EQ(q.member, (std::vector<std::string>{"accessories", "0"}));
    // With no #Type to mark the end of the path, the dot in the folder name A.b must stay in the
    // path, and the member starts after C.
    ASSERT_EQ(parseQaQuery({{"transform:/A.b/C.localPosition.y"}}, 0, lang, q, error), 1) << error;
    EXPECT_EQ(q.path.objectPath, "A.b/C");
    EXPECT_EQ(q.member, (std::vector<std::string>{"localPosition", "y"}));
    ASSERT_EQ(parseQaQuery({{"log:contains"}, {"Error clip", true}}, 0, lang, q, error), 2);
    EXPECT_EQ(q.arg, "Error clip");
    // Only the first colon separates the query from its argument, so event names may contain
    // colons.
    ASSERT_EQ(parseQaQuery({{"events:sound:coin"}}, 0, lang, q, error), 1);
    EXPECT_EQ(q.arg, "sound:coin");
}

TEST_F(QaScriptTest, DrivesASceneThroughInputCallsAndQueries) {
    // The order matters: later lines rely on earlier ones. Add 2.5 lifts level from 1 to 3.5 and
    // total from 0 to 2.5, which the field, need and static queries then read.
    const ScriptRun r = run(R"(# a scene built in code
expect scene == none
scene Lab
expect scene == Lab
expect events:scene:Lab == 1
click /Button
expect setting:clicked == 1
tap 2 1
expect setting:clicked == 2
tap 5 5
expect setting:clicked == 2
call /Meters#Meter Add 2.5
expect result == 3.5
expect field:/Meters#Meter.level == 3.5
expect field:*#Meter[kind=fancy].level == 1
expect need:fun ~ 2.5 0.001
expect static:Meter.total > 2
expect transform:/Meters/Body.position.y == 3
expect transform:/Meters/Body.localScale == [1,1,1]
expect count:*#Meter == 1
expect count:**#Meter == 2
expect active:/Meters/Hidden == false
expect active:/Nowhere == false
expect text:/Meters == hello
expect anim:/Meters/Body == idle
expect time ~ 0.1667 0.001
set greeting string "good day"
expect setting:greeting == "good day"
unset greeting
expect setting:greeting == none
dump needs
)");
    EXPECT_EQ(r.code, QaPassed) << r.lines.back().dump();
    expectAllPassed(r);
    EXPECT_EQ(r.at(12)->at("value"), 3.5);        // a call prints what it returned
    EXPECT_EQ(r.at(31)->at("value"), (Json{{"fun", 2.5}}));
    // The script has 31 lines and the first is a comment, which leaves 30 commands.
    EXPECT_EQ(r.lines.back(), (Json{{"end", true}, {"commands", 30}, {"failures", 0}, {"exit", 0}}));
}

TEST_F(QaScriptTest, ClicksAUiButtonOnAnyScreenSize) {
    // The button is clicked by path before and after the resize, so its position has to be worked
    // out anew for each click. `clicked` stays none because no UI click reaches the world button.
    const ScriptRun r = run(R"(scene Lab
expect text:/Canvas/Play/Label == Play
expect text:/Canvas/Play == Go
click /Canvas/Play
expect setting:played == 1
screen 800 600
click /Canvas/Play
expect setting:played == 2
expect setting:clicked == none
click /Canvas/Play/Label
expect setting:played == 3
)");
    EXPECT_EQ(r.code, QaPassed);
    expectAllPassed(r);
    // 0.8 and 0.2 of the screen, as the anchors say.
    EXPECT_EQ(r.at(7)->at("value"), Json::array({640, 120}));
}

TEST_F(QaScriptTest, KeysPressAButtonOnceEachTimeTheyGoDown) {
    // A press is a down and an up, and counts once. The lower-case name is accepted, a second down
    // while the key is held adds nothing, nor does an extra up, and Return is not this button's
    // key.
    const ScriptRun r = run(R"(scene Lab
key Space press
expect setting:played == 1
key space down
expect setting:played == 2
key Space down
key Space up
key Space up
expect setting:played == 2
key Return press
expect setting:played == 2
)");
    EXPECT_EQ(r.code, QaPassed);
    expectAllPassed(r);
}

TEST_F(QaScriptTest, FailuresAreReportedAndTheScriptGoesOn) {
    const ScriptRun r = run(R"(scene Lab
expect field:/Meters#Meter.level == 2
call /Meters#Meter Fly
call /Nobody#Meter Add 1
expect field:/Meters#Meter.level < 2
tap 0 0
scene Nowhere
expect text:/Meters#Meter > 3
scene Hop
)");
    EXPECT_EQ(r.code, QaFailed);
    EXPECT_EQ(r.at(2)->at("error"), "field:/Meters#Meter.level is 1, expected == 2");
    EXPECT_EQ(r.at(3)->at("error"), "Meter has no operation \"Fly\"");
    EXPECT_EQ(r.at(4)->at("error"), "nothing matches /Nobody#Meter");
    // The refused calls changed nothing: level is still 1, which is below 2.
    EXPECT_TRUE(r.at(5)->at("ok").get<bool>());
    // A tap that hits nothing is not a failure.
    EXPECT_TRUE(r.at(6)->at("ok").get<bool>());
    EXPECT_NE(r.at(7)->at("error").get<std::string>().find("Nowhere"), std::string::npos);
    // An unknown scene leaves the current one loaded.
    EXPECT_EQ(r.at(8)->at("error"), "text:/Meters#Meter is hello; > compares numbers");
    // A scene change the game asked for during a command fails that command.
    EXPECT_EQ(r.at(9)->at("error"),
              "scene \"Broken\" failed to load: scenes/Broken.json: /Pet: Pet.LoseValueX: expected float");
    EXPECT_EQ(r.lines.back()["failures"], 6);
}

TEST_F(QaScriptTest, MalformedScriptRunsNothing) {
    // Only the third line is wrong, yet the two valid lines before it must not run either.
    const ScriptRun r = run("scene Lab\ncall /Meters#Meter Add 1\nexpect need:fun =< 1\n");
    EXPECT_EQ(r.code, QaMalformed);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0]["line"], 3);
    EXPECT_NE(r.lines[0]["error"].get<std::string>().find("malformed: unknown operator"), std::string::npos);
    EXPECT_EQ(Meter::total, 0);
}

TEST_F(QaScriptTest, RelaunchKeepsTheSettingsAndStartsFromTheFirstScene) {
    wobble_test::TempDir dir;
    QaRunOptions options;
    // Settings go to a file in a temporary folder, so they can be opened again once the run is
    // over.
    options.settingsPath = (dir.path() / "settings.db").string();
    // A relaunch keeps the setting written by the click but clears the rest: the need falls from 4
    // to 0 and the count of scene events starts over. The second relaunch shows the same after a
    // smaller change.
    const ScriptRun r = run(R"(expect setting:clicked == none
scene Lab
click /Button
call /Meters#Meter Add 4
expect need:fun == 4
relaunch
expect scene == Start
expect setting:clicked == 1
expect need:fun == 0
expect events:scene:Lab == 0
scene Lab
call /Meters#Meter Add 1
relaunch
expect need:fun == 0
)", options);
    EXPECT_EQ(r.code, QaPassed);
    expectAllPassed(r);
    // The file given with --settings keeps what the run wrote.
    std::string error;
    auto store = SettingsStore::open(options.settingsPath, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getInt("clicked", 0), 1);
}

// Neither run names a settings file, so the coin set in the first must not appear in the second.
TEST_F(QaScriptTest, EachRunStartsAsAFreshInstall) {
    const std::string script = "set coin int 5\nexpect setting:coin == 5\nscene Lab\n";
    EXPECT_EQ(run(script).code, QaPassed);
    const ScriptRun second = run("expect setting:coin == none\ndump settings\n");
    EXPECT_EQ(second.code, QaPassed);
    EXPECT_EQ(second.at(2)->at("value"), Json::object());
}

TEST_F(QaScriptTest, DeviceLanguagePlatformAndEventCounts) {
    // The language and platform are set before Buzz because it reads both when called. Clearing
    // events brings the vibrate count back to 0, and the second Buzz shows that a platform change
    // takes effect in the middle of a run.
    const ScriptRun r = run(R"(scene Lab
language es
platform phone
call /Meters#Meter Buzz
expect field:/Meters#Meter.language == es
expect field:/Meters#Meter.mouseTouches == false
expect events:vibrate == 1
expect events:url == 1
expect log:contains "buzzed in es" == true
clear events
expect events:vibrate == 0
platform desktop
call /Meters#Meter Buzz
expect field:/Meters#Meter.mouseTouches == true
)");
    EXPECT_EQ(r.code, QaPassed);
    expectAllPassed(r);
}

}  // namespace
