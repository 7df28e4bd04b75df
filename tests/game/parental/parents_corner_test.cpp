// The parents' corner reads the recorded visits of the last 7 local days into a stacked bar
// per day, counts the coins earned, flips the music and ads switches, and shows the more-apps
// link only for a web address found in the deployment configuration.
#include "game/parental/parents_corner.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/world.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/game_types.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "support/engine_fixture.hpp"

namespace {
namespace fs = std::filesystem;
using Model::ParentsCorner;

// Takes the device's place so that a link opens no browser. It keeps the last address it was asked
// to open; empty means none since the test last cleared it.
class CountingDevice : public engine::DeviceServices {
public:
    std::string opened;

protected:
    void doVibrate(int) override {}
    std::string doSystemLanguage() override { return "en"; }
    bool doOpenUrl(const std::string& url) override {
        opened = url;
        return true;
    }
    engine::HttpResponse doHttpGet(const std::string&, int) override { return {}; }
    bool doIsPackageInstalled(const std::string&) override { return false; }
};

// Holds a panel built from the real template but left closed. A test records its visits first and
// then calls open(), because the panel reads them when it becomes active.
class ParentsCornerTest : public testing_support::EngineFixture {
protected:
    // Wednesday 7 January 2026, 12:00 UTC.
    static constexpr std::int64_t kNoon = 1767787200;

    // The order matters: the types are registered before the template that uses them is built, and
    // the clock, device and configuration folder are in place before the panel first opens.
    ParentsCornerTest() {
        game::registerGameTypes();
        world().scenes().registerScene("Home", [](engine::World&, engine::Scene&, std::string&) { return true; });
        world().scenes().loadSceneNow("Home");
        Model::MultilanguageManager::Init(Model::MultilanguageManager::GAME_LANGS);
        // Reads the member at each call, so a test moves the service's time just by assigning
        // `clock`.
        analytics().setClock([this] { return clock; });
        auto counting = std::make_shared<CountingDevice>();
        device = counting.get();
        world().setService<engine::DeviceServices>(counting);
        // The process id keeps test processes that run side by side out of each other's files.
        configDir = fs::temp_directory_path() / ("wobble-corner-" + std::to_string(::getpid()));
        fs::create_directories(configDir);
        ParentsCorner::configRoot = configDir.string();
        engine::GameObject* canvas = world().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        std::vector<engine::LoadError> errors;
        panel = engine::defaultSceneLoader().instantiateTemplate(world(), "PanelParents", &canvas->transform(), errors);
        EXPECT_TRUE(errors.empty());
        panel->setActive(false);
    }
    // `configRoot` is static and outlives the fixture, so it must not go on naming the folder
    // deleted here.
    ~ParentsCornerTest() override {
        ParentsCorner::configRoot.clear();
        fs::remove_all(configDir);
    }
    engine::AnalyticsService& analytics() { return *world().service<engine::AnalyticsService>(); }
    // The parameters carry no time of day, so the clock is set before the event is logged, and it
    // stays there afterwards. The seconds go under a key that holds the game's name, such as
    // "time-MgDino".
    void visit(std::int64_t at, const std::string& game, int seconds) {
        clock = at;
        analytics().logEvent("minigame", {{"name", game}, {"time-" + game, seconds}});
    }
    // Puts the clock back to noon, since visit() leaves it at the time of the last visit.
    ParentsCorner& open() {
        clock = kNoon;
        panel->setActive(true);
        frames(1);
        return *panel->getComponent<ParentsCorner>();
    }
    // Days count from the oldest, 0, to today, 6: the reverse of secondsOn(), where 0 is today.
    // Yesterday is bars(5) but secondsOn(1). Hidden bars are left out.
    int bars(int day) {
        engine::Transform* stack = panel->transform().find("Body/Plot/Day" + std::to_string(day) + "/Stack");
        int n = 0;
        if (stack)
            for (int i = 0; i < stack->childCount(); ++i) n += stack->child(i)->gameObject().activeSelf();
        return n;
    }
    std::string text(const std::string& path) {
        return panel->transform().find(path)->gameObject().getComponent<engine::Text>()->text();
    }

    std::int64_t clock = kNoon;
    engine::GameObject* panel = nullptr;
    CountingDevice* device = nullptr;
    fs::path configDir;
};

TEST_F(ParentsCornerTest, TheChartSumsEachDaysVisitsPerGameOverTheLastSevenDays) {
    const std::int64_t day = 86400;
    visit(kNoon - 3600, "MgDino", 300);             // today
    visit(kNoon - 600, "MgDino", 125);              // today, summed
    visit(kNoon - 1800, "MgTnt", 60);               // today, stacked on top
    visit(kNoon - day, "MgPetWhack", 900);          // yesterday
    // Six days before 7 January is the 1st, still in the week; the visit below falls on 31
    // December, just outside it.
    visit(kNoon - 6 * day, "MgPetDuck", 40);        // the oldest day shown
    visit(kNoon - 7 * day, "MgPetDuck", 999);       // a day too old
    visit(kNoon - 2 * day, "MgUnknown", 500);       // not one of the corner's games
    // The clock still stands where the last visit() left it, two days before noon, so this event
    // and the two coin events below fall inside the week.
    analytics().logEvent("minigame", {{"name", "MgTnt"}, {"time-MgTnt", "lots"}});  // malformed
    analytics().logEvent("coins", {{"name", "MgDino"}, {"coins", 12}});
    analytics().logEvent("coins", {{"name", "MgTnt"}, {"coins", 5}});

    ParentsCorner& corner = open();
    EXPECT_EQ(corner.secondsOn(0, "MgDino"), 425);
    EXPECT_EQ(corner.secondsOn(0, "MgTnt"), 60);
    EXPECT_EQ(corner.secondsOn(1, "MgPetWhack"), 900);
    EXPECT_EQ(corner.secondsOn(6, "MgPetDuck"), 40);
    EXPECT_EQ(corner.secondsOn(2, "MgUnknown"), 0);
    EXPECT_EQ(bars(6), 2);  // today: dino and TNT
    EXPECT_EQ(bars(5), 1);
    EXPECT_EQ(bars(0), 1);
    EXPECT_EQ(bars(3), 0);
    // Today's stack is 425 + 60 = 485 s, about 8 min, so yesterday's 900 s = 15 min sets the
    // scale.
    EXPECT_EQ(corner.scaleMinutes, 20);  // 15 min yesterday is the most
    EXPECT_EQ(text("Body/Plot/Scale"), "20 min");
    EXPECT_EQ(text("Body/Plot/Day6/Label"), "Today");
    EXPECT_EQ(text("Body/Plot/Day5/Label"), "Tue");
    EXPECT_EQ(text("Body/Coins/Value"), "17");
    EXPECT_FALSE(panel->transform().find("Body/Plot/Empty")->gameObject().activeSelf());

    // Opening again draws the chart afresh, not a second set of bars.
    panel->setActive(false);
    frames(1);
    open();
    EXPECT_EQ(bars(6), 2);
}

TEST_F(ParentsCornerTest, AWeekWithoutPlaySaysSo) {
    open();
    EXPECT_TRUE(panel->transform().find("Body/Plot/Empty")->gameObject().activeSelf());
    for (int d = 0; d < 7; ++d) EXPECT_EQ(bars(d), 0);
    EXPECT_EQ(text("Body/Coins/Value"), "0");
}

TEST_F(ParentsCornerTest, TheSwitchesFlipMusicAndAds) {
    ParentsCorner& corner = open();
    auto* musicKnob = engine::RectTransform::of(panel->transform().find("Body/Music/Track/Knob")->gameObject());
    EXPECT_GT(musicKnob->anchoredPosition().x, 0);  // music is on by default
    corner.ToggleMusic();
    // The default handed to getInt is the opposite of the expected value, here and in the checks
    // below, so a key that was never written fails.
    EXPECT_EQ(world().settings().getInt("music_model_config", 1), 0);
    EXPECT_LT(musicKnob->anchoredPosition().x, 0);
    corner.ToggleMusic();
    EXPECT_EQ(world().settings().getInt("music_model_config", 0), 1);

    auto* adsTrack = panel->transform().find("Body/NoAds/Track")->gameObject().getComponent<engine::UiImage>();
    EXPECT_EQ(adsTrack->color, corner.switchOff);
    // The switch stands for "no ads", so turning it on stores 1.
    corner.ToggleAds();
    EXPECT_EQ(world().settings().getInt("noads", 0), 1);
    EXPECT_EQ(adsTrack->color, corner.switchOn);
    corner.ToggleAds();
    EXPECT_EQ(world().settings().getInt("noads", 1), 0);
}

TEST_F(ParentsCornerTest, TheMoreAppsLinkNeedsAWebAddressInTheConfiguration) {
    struct Case {
        const char* config;  // nullptr: no file
        bool shown;
    };
    const Case cases[] = {
        {R"({"more_apps_url": "https://example.org/our-apps", "banner": "x"})", true},
        {R"({"banner": "x"})", false},
        {nullptr, false},
        {R"({"more_apps_url": "file:///etc/passwd"})", false},
        {R"({"more_apps_url": 12})", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        // Drops the file of the case before; on the first round there is none, which is not an
        // error.
        fs::remove(configDir / "ads" / "config.json");
        if (c.config) {
            fs::create_directories(configDir / "ads");
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before open().
            std::ofstream(configDir / "ads" / "config.json") << c.config;
        }
        device->opened.clear();
        ParentsCorner& corner = open();
        engine::GameObject& link = panel->transform().find("Body/MoreApps")->gameObject();
        EXPECT_EQ(link.activeSelf(), c.shown) << (c.config ? c.config : "no file");
        // Called even when the link is hidden: the method itself must refuse, not just the button.
        corner.OpenMoreApps();
        EXPECT_EQ(device->opened, c.shown ? "https://example.org/our-apps" : "") << (c.config ? c.config : "no file");
        // Closes the panel so that the next open() is a real activation, which reads the next
        // case's file.
        panel->setActive(false);
        frames(1);
    }
}

}  // namespace
