// The ad client, the native panel and the more-apps button over house ads: the icon-list rebuild,
// "noads", the banner's place, the interstitial's pause and close, the app-open ad on resume, and
// a whole run of the real home and minigames that opens no connection.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/platform/house_ad_service.hpp"
#include "engine/platform/sdl/desktop_device_services.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/audio/music_manager.hpp"
#include "game/game_types.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/localisation/text_table.hpp"
#include "game/services/game_data.hpp"
#include "game/services/google_admob_controller.hpp"
#include "game/services/house_ads.hpp"
#include "game/services/plumwick_ads.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

// The last part of "com.<publisher>.<app>" is matched against the icon's file name up to its
// underscore. An icon is given out once, so "com.other.starfarm" gets nothing after the first
// package took "apps/StarFarm_night".
TEST(PlumwickAdsIcons, RebuildGivesOneSlotPerPackageInPackageOrder) {
    const std::vector<std::string> packages = {"com.wobblepets.starfarm", "com.wobblepets.puzzlepond",
                                               "com.wobblepets.BubbleBath", "com.other.starfarm", "nodots"};
    // "starfarmer" begins with "starfarm" but is another app, so the whole name has to match. The
    // empty path belongs to no package.
    const std::vector<std::string> icons = {"apps/bubblebath_icon", "apps/StarFarm_night", "apps/starfarm_icon",
                                            "apps/starfarmer_icon", ""};
    const std::vector<std::string> expected = {
        "apps/StarFarm_night",   // two icons of one app name: the first in the array, once
        "",                      // an app without an icon keeps its place empty
        "apps/bubblebath_icon",  // names compare lower-cased
        "",                      // a second package of an app that has its icon gets none
        "",                      // not "com.<publisher>.<app>"
    };
    EXPECT_EQ(PlumwickAds::RebuildIcons(packages, icons), expected);
    // Without icons the result still has one slot per package, here five empty strings, so an
    // index into it stays valid for the package list.
    EXPECT_EQ(PlumwickAds::RebuildIcons(packages, {}), std::vector<std::string>(packages.size()));
}

// The settings live in static members of GameData, shared by the tests of this process. The
// shipped data is checked first, then two faulty texts are parsed, and the end puts the shipped
// values back.
TEST(AdSettings, ConfigurationFromDataAndClearErrors) {
    ASSERT_TRUE(GameData::LoadAdSettings());
    EXPECT_FALSE(GameData::MORE_APPS_URL.empty());
    EXPECT_FALSE(GameData::PACKAGE_APPS.empty());
    EXPECT_EQ(GameData::HOUSE_ADS.size(), 7u) << "one card per minigame";
    // rfind with position 0 tests for a prefix: each card leads to a scene whose name starts with
    // "Mg".
    for (const auto& card : GameData::HOUSE_ADS) EXPECT_EQ(card.target.rfind("Mg", 0), 0u) << card.id;

    // Every text a card shows is in every language of the table.
    const auto xml = engine::Assets().readText("Game/multilanguage-text.xml");
    ASSERT_TRUE(xml);
    const Model::TextTable table = Model::parseTextTable(*xml, "multilanguage-text.xml");
    // An assertion that stops the test, because the loop below runs over the languages found and
    // would check nothing in an empty table.
    ASSERT_EQ(table.languages.size(), 3u);
    for (const auto& card : GameData::HOUSE_ADS)
        for (const std::string& id : {card.headline, card.callToAction, card.advertiser})
            for (std::size_t lang = 0; lang < table.languages.size(); ++lang)
                EXPECT_TRUE(table.languages[lang].count(id)) << card.id << ": \"" << id << "\" in language " << lang;

    const std::string saved = GameData::MORE_APPS_URL;
    std::string error;
    // A string where a list belongs is refused, and the error has to name the field so that
    // whoever edits the data can find it. The card below lacks its "target" and is treated alike.
    EXPECT_FALSE(GameData::ParseAdSettings(R"({"package_list": "com.a.b"})", error));
    EXPECT_NE(error.find("package_list"), std::string::npos) << error;
    EXPECT_FALSE(GameData::ParseAdSettings(R"({"house_ads": [{"id": "x"}]})", error));
    EXPECT_NE(error.find("target"), std::string::npos) << error;
    GameData::MORE_APPS_URL = saved;
    GameData::ParseAdSettings(*engine::Assets().readText(GameData::AD_SETTINGS_PATH), error);
}

/// A controller with its views, in a scene of the given name.
class AdClientTest : public testing_support::EngineFixture {
protected:
    AdClientTest() {
        game::registerGameTypes();
        auto none = [](engine::World&, engine::Scene&, std::string&) { return true; };
        world().scenes().registerScene("Home", none);
        world().scenes().registerScene("MgTestLandscape", none);
        world().scenes().setSceneList({"Startup", "Home", "MgTestLandscape"});
    }
    // These statics would otherwise outlive the controller they refer to and carry over into the
    // next test.
    ~AdClientTest() override {
        GameLoadingScreen::adClient = nullptr;
        GoogleAdMobController::instance = nullptr;
    }

    // The object stays inactive while its views are wired, so the controller first wakes with the
    // banner, interstitial and close button in place. Activating it earlier would start it with
    // empty fields.
    GoogleAdMobController* makeClient(const std::string& scene) {
        world().scenes().loadSceneNow(scene);
        engine::GameObject* root = world().createObject("AdClient");
        root->setActive(false);
        auto* c = root->addComponent<GoogleAdMobController>();
        c->bannerView_UI = world().createObject("Banner", &root->transform());
        c->interstitialView_UI = world().createObject("Interstitial", &root->transform());
        c->closeButton = world().createObject("Close", &c->interstitialView_UI->transform());
        c->closeButtonDelay = 1.f;
        root->setActive(true);
        frames(30);  // 0.5 s: the first loads are in
        return c;
    }
};

TEST_F(AdClientTest, NoAdsAndTheBannersPlace) {
    struct Case {
        const char* name;
        const char* scene;
        int noads;  // -1: absent
        bool banner, interstitial;
    };
    // Only the value 1 turns ads off: absent, 0 and 2 all leave them on. The home scene withholds
    // the banner but still allows an interstitial.
    for (const Case& c : {Case{"minigame, noads absent", "MgTestLandscape", -1, true, true},
                          Case{"minigame, noads 0", "MgTestLandscape", 0, true, true},
                          Case{"minigame, noads 2", "MgTestLandscape", 2, true, true},
                          Case{"minigame, noads 1", "MgTestLandscape", 1, false, false},
                          Case{"home: no banner", "Home", -1, false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts without the key, or the value of the case before would remain when
        // `noads` is -1.
        world().settings().deleteKey("noads");
        if (c.noads >= 0) world().settings().setInt("noads", c.noads);
        GoogleAdMobController* ads = makeClient(c.scene);
        ads->RequestBannerAd();
        frames(30);
        EXPECT_EQ(ads->bannerView_UI->activeSelf(), c.banner);
        ads->ShowInterstitialAd();
        EXPECT_EQ(ads->interstitialView_UI->activeSelf(), c.interstitial);
        EXPECT_EQ(ads->showingFullScreen != 0, c.interstitial);
        // Gives back the time scale that a shown interstitial set to 0, so that the next case
        // starts with running time. In the "noads 1" case there is nothing to close.
        ads->CloseFullScreenAd();
        world().destroy(&ads->gameObject());
        // Lets the destruction take effect before the next case makes its own controller.
        frames(1);
    }
}

TEST_F(AdClientTest, InterstitialPausesGameAndMusicUntilItsCloseButtonIsUsed) {
    engine::GameObject* musicObject = world().createObject("MusicManager");
    musicObject->addComponent<engine::AudioSource>();
    musicObject->addComponent<MusicManager>();
    GoogleAdMobController* ads = makeClient("MgTestLandscape");
    TouchHandlerExtended::Init();
    TouchHandlerExtended* touches = TouchHandlerExtended::instance.get();
    ASSERT_NE(touches, nullptr);
    // A scale other than 1 shows that closing restores the earlier value instead of just setting
    // 1.
    world().time().setTimeScale(0.5f);
    ads->ShowInterstitialAd();
    ASSERT_NE(ads->showingFullScreen, 0);
    EXPECT_EQ(world().time().timeScale(), 0.f);
    EXPECT_TRUE(MusicManager::instance->sound->mute());
    EXPECT_FALSE(touches->active) << "touches under the card do not reach the game";
    const double gameTime = world().time().time();
    // The close button counts real time, as game time stands still here. At 60 frames a second, 30
    // frames are 0.5 s of the 1 s delay; the 40 after them make about 1.17 s.
    frames(30);
    EXPECT_FALSE(ads->closeButton->activeSelf()) << "the close button waits a moment";
    frames(40);
    EXPECT_TRUE(ads->closeButton->activeSelf());
    // Compared exactly: at scale 0 the frames add nothing to the game time.
    EXPECT_EQ(world().time().time(), gameTime);
    // A second show while one is up does nothing.
    const engine::AdId up = ads->showingFullScreen;
    ads->ShowInterstitialAd();
    EXPECT_EQ(ads->showingFullScreen, up);

    ads->CloseFullScreenAd();
    EXPECT_FALSE(ads->interstitialView_UI->activeSelf());
    EXPECT_EQ(world().time().timeScale(), 0.5f);
    EXPECT_FALSE(MusicManager::instance->sound->mute());
    EXPECT_TRUE(touches->active);
    frames(1);
    EXPECT_EQ(ads->interstitialAd, 0) << "a shown interstitial is used up";
    // Only one frame has passed since the close, too short for the next interstitial to load, so
    // this call finds nothing to show.
    ads->ShowInterstitialAd();
    EXPECT_EQ(ads->showingFullScreen, 0);
    world().time().setTimeScale(1);
}

TEST_F(AdClientTest, AppOpenAdShowsOnResumeOnly) {
    GoogleAdMobController* ads = makeClient("Home");
    // Going to the background must not show the ad; the return below does.
    world().sendApplicationPause(true);
    EXPECT_EQ(ads->showingFullScreen, 0);
    world().sendApplicationPause(false);
    EXPECT_EQ(ads->showingFullScreen, ads->appOpenAd);
    EXPECT_NE(ads->showingFullScreen, 0);
    EXPECT_EQ(world().counters().get("ad:app_open"), 1);
    ads->CloseFullScreenAd();
    frames(30);
    EXPECT_NE(ads->appOpenAd, 0) << "the next one is loading";
    world().time().setTimeScale(1);
}

// Counts this process's open sockets through Linux's /proc, where the link of a socket's
// descriptor reads "socket:[number]". If the folder can't be opened the result is 0.
int openSockets() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            char target[256] = {};
            const std::string path = std::string("/proc/self/fd/") + e->d_name;
            // readlink adds no terminator, so the text is built from the returned length. Entries
            // that are not links, such as "." and "..", give -1 and are passed over.
            const ssize_t len = readlink(path.c_str(), target, sizeof target - 1);
            if (len > 0 && std::string(target, static_cast<std::size_t>(len)).rfind("socket:", 0) == 0) ++n;
        }
        closedir(d);
    }
    return n;
}

/// The real home and a minigame, with the desktop device (which could reach the network).
TEST_F(AdClientTest, AWholeRunOfHouseAdsOpensNoConnection) {
    engine::DesktopDeviceOptions options;
    options.allowOpenUrl = false;
    auto device = std::make_shared<engine::DesktopDeviceServices>(options);
    // Put in place before any scene loads, so that whatever the scenes ask of the device goes
    // through the counters read at the end.
    world().setService<engine::DeviceServices>(device);
    std::vector<engine::LoadError> errors;
    ASSERT_TRUE(engine::defaultSceneLoader().registerScenes(world().scenes(), errors));
    // Taken as a baseline, since the process may already hold sockets that have nothing to do with
    // ads.
    const int socketsBefore = openSockets();
    ASSERT_TRUE(world().scenes().loadSceneNow("Home"));
    frames(30);
    for (int trip = 0; trip < 3; ++trip) {
        GameLoadingScreen::myGameLoadingScreen->doTransitionToMg("MgPetWhackLandscape");
        frames(200);
        EXPECT_EQ(world().scenes().activeScene()->name(), "MgPetWhackLandscape");
        GameLoadingScreen::myGameLoadingScreen->doTransitionToMain();
        frames(200);
        // An interstitial may come up on the way home, and it stops game time. It is closed, and
        // 200 more frames let the game settle before the next trip.
        if (auto* ads = GoogleAdMobController::instance.get(); ads && ads->showingFullScreen) {
            ads->CloseFullScreenAd();
            frames(200);
        }
    }
    EXPECT_EQ(world().scenes().activeScene()->name(), "Home");
    // Three returns home give exactly one interstitial, while each of the three visits brings at
    // least one banner on average.
    EXPECT_EQ(world().counters().get("ad:interstitial"), 1);
    EXPECT_GE(world().counters().get("ad:banner"), 3);
    EXPECT_EQ(openSockets(), socketsBefore);
    // A connection opened and closed again during the run would not show in the socket count, so
    // the device's own counters are checked too.
    EXPECT_EQ(device->counts().httpGet, 0);
    EXPECT_EQ(device->counts().openUrl, 0);
    auto* house = house_ads::houseService(world());
    ASSERT_NE(house, nullptr);
    // Without a request the loop below would pass without checking anything.
    ASSERT_FALSE(house->requests().empty());
    for (const auto& r : house->requests()) EXPECT_TRUE(r.childDirected);
}

}  // namespace

namespace {

/// A more-apps button carried over a scene load takes the place of the next scene's own.
TEST_F(AdClientTest, MoreAppsButtonCarriedOverReplacesTheNextScenesOwn) {
    // Builds a button under a canvas of its own, inactive until its fields are set, because waking
    // decides whether it becomes the instance or gives way to one carried over.
    auto makeButton = [&](const char* canvasName) {
        engine::GameObject* canvas = world().createObject(canvasName);
        engine::RectTransform::require(*canvas);
        engine::GameObject* root = world().createObject("MoreApps", &canvas->transform());
        root->setActive(false);
        engine::RectTransform::require(*root);
        auto* p = root->addComponent<PlumwickAds>();
        p->buttonMoreApps = world().createObject("Button", &root->transform());
        engine::RectTransform::require(*p->buttonMoreApps);
        p->spritesAppIcons = {"apps/starfarm_icon", "apps/bubblebath_icon"};
        root->setActive(true);
        return p;
    };
    world().scenes().loadSceneNow("Home");
    PlumwickAds* first = makeButton("CanvasA");
    EXPECT_EQ(PlumwickAds::instance.get(), first);
    // Two icons went in; waking rebuilt the list to one slot per package, as RebuildIcons does.
    EXPECT_EQ(first->spritesAppIcons.size(), GameData::PACKAGE_APPS.size());
    EXPECT_TRUE(first->buttonMoreApps->activeSelf());
    // Has to come before the load, which would otherwise destroy the button along with its scene.
    first->forceToDontDestroyOnLoad();
    world().scenes().loadSceneNow("MgTestLandscape");
    ASSERT_EQ(PlumwickAds::instance.get(), first);

    // Wakes while the first button is still carried over, so it yields: the first moves to CanvasB
    // and the carry flag is cleared. After the next frame `second` points to a destroyed object
    // and must not be used.
    PlumwickAds* second = makeButton("CanvasB");
    frames(1);
    EXPECT_EQ(PlumwickAds::instance.get(), first);
    EXPECT_FALSE(PlumwickAds::isforceToDontDestroyOnLoad);
    ASSERT_NE(first->transform().parent(), nullptr);
    EXPECT_EQ(first->transform().parent()->gameObject().name(), "CanvasB");
    auto* rect = engine::RectTransform::of(first->gameObject());
    ASSERT_NE(rect, nullptr);
    // Anchors from (0, 0) to (1, 1) tie the button's rectangle to the corners of its new parent.
    EXPECT_EQ(rect->anchorMin(), engine::Vec2(0, 0));
    EXPECT_EQ(rect->anchorMax(), engine::Vec2(1, 1));
    EXPECT_EQ(world().findObjectsOfType<PlumwickAds>(true).size(), 1u) << "the new one is gone";
    (void)second;
}

}  // namespace
