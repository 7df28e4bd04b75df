// The loading curtain: one per run, one transition at a time, the scene changes under cover,
// the play time turns into needs on the way home, the ad client's calls and the interstitial
// cadence, the gradient background and the figure's layout.
#include "game/shell/game_loading_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/game_types.hpp"
#include "game/home/pet/pet.hpp"
#include "support/engine_fixture.hpp"

namespace {

/// Counts what the curtain asks of the ad client, in order.
class FakeAds : public engine::Behaviour, public TransitionAds {
public:
    // The order of the entries matters as much as their number: the tests compare whole sequences
    // and clear the list between phases.
    std::vector<std::string> calls;
    void RequestBannerAd() override { calls.push_back("banner"); }
    void DestroyBannerAd() override { calls.push_back("destroyBanner"); }
    void RequestAndLoadInterstitialAd() override { calls.push_back("loadInterstitial"); }
    void ShowInterstitialAd() override { calls.push_back("showInterstitial"); }
    [[nodiscard]] int count(const std::string& c) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), c));
    }
};

// At the 60 frames a second that seconds() assumes, covering takes 18 frames, the hold 30 and the
// uncovering 12. The waits in the tests are worked out from these three values.
constexpr float kStart = 0.3f, kPause = 0.5f, kEnd = 0.2f;

// The scene builders registered here do nothing but succeed, so a scene change shows only in the
// active scene's name and the load counter. The pet's needs are statics that outlive a test, hence
// the reset to 100.
class GameLoadingScreenTest : public testing_support::EngineFixture {
protected:
    GameLoadingScreenTest() {
        game::registerGameTypes();
        auto none = [](engine::World&, engine::Scene&, std::string&) { return true; };
        world().scenes().registerScene("Startup", none);
        world().scenes().registerScene("Home", none);
        world().scenes().registerScene("MgTestLandscape", none);
        world().scenes().setSceneList({"Startup", "Home", "MgTestLandscape"});
        world().scenes().loadSceneNow("Home");
        Pet::food = Pet::health = Pet::happines = Pet::energy = Pet::dirty = 100;
    }
    // The client pointer is static, so it is cleared before the next test. Tests that never call
    // installAds() count on finding it null.
    ~GameLoadingScreenTest() override { GameLoadingScreen::adClient = nullptr; }

    /// A curtain laid out as the template is: child 0 holds the background (0) and the figure (1).
    GameLoadingScreen* makeCurtain(engine::GameObject** rootOut = nullptr) {
        engine::GameObject* root = world().createObject("GameLoadingScreen");
        root->setActive(false);  // wired before it wakes, as the scene loader does
        auto* c = root->addComponent<GameLoadingScreen>();
        engine::GameObject* screen = world().createObject("LoadingScreen", &root->transform());
        engine::GameObject* bg = world().createObject("Background", &screen->transform());
        engine::GameObject* figure = world().createObject("Figure", &screen->transform());
        engine::RectTransform::require(*figure);
        engine::GameObject* bar = world().createObject("Bar", &screen->transform());
        c->LoadingScreen = screen;
        c->progressBar = bar;
        c->Fade = bg->addComponent<engine::UiImage>();
        // On and Off share one colour and differ only in alpha, so the cover fades without
        // changing its tint.
        c->On = {0.2f, 0.1f, 0.3f, 1};
        c->Off = {0.2f, 0.1f, 0.3f, 0};
        c->startTime = kStart;
        c->pauseTime = kPause;
        c->endTime = kEnd;
        c->barProgressBounceTime = 0.1f;
        c->backgroundColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        // A curtain at rest has its screen switched off. This is done before the root wakes, so
        // the component starts from the hidden state.
        screen->setActive(false);
        root->setActive(true);
        if (rootOut) *rootOut = root;
        return c;
    }
    // Call this before makeCurtain() when the start-up requests matter, because a waking curtain
    // asks at once for a banner and an interstitial. The object is made persistent since these
    // tests change scenes, and the client has to outlast the one it was created in.
    FakeAds* installAds() {
        auto* ads = world().createObject("Ads")->addComponent<FakeAds>();
        world().dontDestroyOnLoad(&ads->gameObject());
        GameLoadingScreen::adClient = ads;
        return ads;
    }
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 0.25 s gives 15.5, cut to 15 frames.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }
    std::string scene() { return world().scenes().activeScene()->name(); }
    /// Covered, switched, held, uncovered and hidden, with a little to spare.
    void wholeTransition() { seconds(kStart + kPause + kEnd + 1.2f); }
};

TEST_F(GameLoadingScreenTest, TheFirstCurtainLivesOnAndLaterOnesDestroyThemselves) {
    engine::GameObject* first = nullptr;
    GameLoadingScreen* c = makeCurtain(&first);
    EXPECT_EQ(GameLoadingScreen::myGameLoadingScreen.get(), c);
    EXPECT_TRUE(first->scene()->isPersistent());
    EXPECT_EQ(c->Fade->color, c->Off);

    // The reloaded home brings a second one; it goes, and the first one is still the curtain.
    engine::GameObject* second = nullptr;
    // The second curtain is still usable on the next line because its removal waits for a frame.
    // After frames(1) the copy pointer must not be touched.
    GameLoadingScreen* copy = makeCurtain(&second);
    EXPECT_EQ(copy->Fade->color, copy->Off);
    frames(1);
    EXPECT_EQ(GameLoadingScreen::myGameLoadingScreen.get(), c);
    EXPECT_EQ(world().findObjectsOfType<GameLoadingScreen>().size(), 1u);
    // An ordinary object of Home would go with this load; the curtain is found again because it
    // sits in the persistent scene.
    world().scenes().loadSceneNow("MgTestLandscape");
    EXPECT_EQ(world().find("GameLoadingScreen"), first);
}

TEST_F(GameLoadingScreenTest, IntoAMinigameUnderCoverOneTransitionAtATime) {
    // The client goes in first, otherwise the two requests made as the curtain wakes would be
    // missed.
    FakeAds* ads = installAds();
    GameLoadingScreen* c = makeCurtain();
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"banner", "loadInterstitial"}));
    ads->calls.clear();

    c->doTransitionToMg("MgTestLandscape");
    EXPECT_TRUE(c->onTransition);
    EXPECT_TRUE(c->LoadingScreen->activeSelf());
    EXPECT_TRUE(GameLoadingScreen::canShowNative);
    c->doTransitionToMain();  // dropped: one transition at a time
    c->doTransitionToMg("Home");
    // A dropped request leaves no trace: the refused way home must not count towards the
    // interstitial cadence.
    EXPECT_EQ(c->countToMain, 0);

    // 0.25 s is 15 frames, three short of the 18 the cover needs, so the old scene must still be
    // active.
    seconds(kStart - 0.05f);
    EXPECT_EQ(scene(), "Home");  // still covering
    // Six more frames make 21, or 0.35 s, just past the 0.3 s cover. The scene has switched and
    // the hold has begun, with the bar at full size.
    seconds(0.1f);
    EXPECT_EQ(scene(), "MgTestLandscape");
    EXPECT_EQ(c->Fade->color, c->On);
    EXPECT_EQ(c->progressBar->transform().localScale(), engine::Vec3(1, 1, 1));
    // Thirty frames more bring the total to 0.85 s, just after the hold ends at about 0.8 s. The
    // entry time must lie within 0.05 s of now, so play is counted from the uncovering and not
    // from the request.
    seconds(kPause);
    EXPECT_FALSE(GameLoadingScreen::canShowNative);  // the bar pops out as it uncovers
    EXPECT_NEAR(c->TimeEnterGame, world().time().time(), 0.05f);

    // Much longer than the uncovering needs; the extra time also shows that the curtain settles
    // and does not start again.
    wholeTransition();
    EXPECT_FALSE(c->onTransition);
    EXPECT_FALSE(c->LoadingScreen->activeSelf());
    EXPECT_EQ(c->Fade->color, c->Off);
    EXPECT_EQ(c->progressBar->transform().localScale(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(scene(), "MgTestLandscape");
    // Going into a minigame replaces the banner, old one out first, and touches no interstitial.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"destroyBanner", "banner"}));
}

// One row: the needs before, the seconds played, and the needs wanted afterwards. Health has no
// column because the stay must leave it alone.
struct StayCase {
    float happines, energy, food, dirty;
    float played;
    float wantHappines, wantEnergy, wantFood, wantDirty;
};

// The first row gives the rates. Ten seconds add 20 happiness (2 a second) and take 3.3333 energy
// (a third a second), 5 food (half a second's worth each) and 10 from dirty (1 a second). In the
// third row 95 + 20 would be 115 and is held at 100, while 2 - 3.3333 is held at 0.
TEST_F(GameLoadingScreenTest, TheStayTurnsIntoNeedsClampedAndSaved) {
    const StayCase cases[] = {
        {50, 50, 50, 50, 10, 70, 46.6667f, 45, 40},
        {100, 0, 0, 0, 10, 100, 0, 0, 0},           // already full / empty: unchanged
        {95, 2, 3, 5, 10, 100, 0, 0, 0},            // never out of 0..100
        {30, 80, 80, 80, 0, 30, 80, 80, 80},        // no time, no change
    };
    GameLoadingScreen* c = makeCurtain();
    for (const StayCase& k : cases) {
        Pet::happines = k.happines;
        Pet::energy = k.energy;
        Pet::food = k.food;
        Pet::dirty = k.dirty;
        Pet::health = 42;
        // Moving the entry time back stands in for playing, so ten seconds need no 600 frames. The
        // clock may be younger than that, which makes the entry time negative; only the difference
        // counts.
        c->TimeEnterGame = world().time().time() - k.played;
        c->doTransitionToMain();  // the bookkeeping runs at once (no interstitial wait)
        const std::string what = "played " + std::to_string(k.played) + " from happiness " + std::to_string(k.happines);
        EXPECT_NEAR(c->PlayingTime, k.played, 1e-3f) << what;
        EXPECT_NEAR(Pet::happines, k.wantHappines, 1e-3f) << what;
        EXPECT_NEAR(Pet::energy, k.wantEnergy, 1e-3f) << what;
        EXPECT_NEAR(Pet::food, k.wantFood, 1e-3f) << what;
        EXPECT_NEAR(Pet::dirty, k.wantDirty, 1e-3f) << what;
        EXPECT_EQ(Pet::health, 42) << what;
        // No frame has run since the call, so the new values must reach the settings within
        // doTransitionToMain() itself.
        EXPECT_NEAR(world().settings().getFloat(Pet::KeyOf(Pet::Status::food)), k.wantFood, 1e-3f) << what;
        EXPECT_NEAR(world().settings().getFloat(Pet::KeyOf(Pet::Status::happiness)), k.wantHappines, 1e-3f) << what;
        // The curtain has to finish before the next row, or that row's request would be dropped as
        // a second transition.
        wholeTransition();
        ASSERT_FALSE(c->onTransition);
        // A count of 2 makes the next return the third, which is the one with an interstitial.
        // Going back to 0 gives counts of 1, 2, 1, 2 over the four rows.
        if (c->countToMain == 2) c->countToMain = 0;  // keep the interstitial's wait out of this table
    }
}

TEST_F(GameLoadingScreenTest, EveryThirdReturnShowsAnInterstitialAndReloadsOneAfterTheLoad) {
    FakeAds* ads = installAds();
    GameLoadingScreen* c = makeCurtain();
    std::vector<int> shownAt;
    for (int ret = 1; ret <= 6; ++ret) {
        // Cleared on each pass, so front() and back() below mean the first and last call of this
        // return alone, and the request made at start-up is not counted.
        ads->calls.clear();
        c->doTransitionToMain();
        // Checked before any frame runs: the interstitial is shown by the call itself, ahead of
        // the scene change.
        if (ads->count("showInterstitial")) shownAt.push_back(ret);
        EXPECT_EQ(ads->count("loadInterstitial"), 0) << "return " << ret;  // only once home is loaded
        wholeTransition();
        EXPECT_EQ(scene(), "Home");
        EXPECT_EQ(ads->count("loadInterstitial"), ret % 3 == 0 ? 1 : 0) << "return " << ret;
        EXPECT_EQ(ads->calls.front(), "destroyBanner");
        EXPECT_EQ(ads->calls.back(), "banner");
        // The count wraps on the third return: 1, 2, 0, 1, 2, 0.
        EXPECT_EQ(c->countToMain, ret % 3);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6}));
}

TEST_F(GameLoadingScreenTest, TheWayHomeWithoutAnAdClientReloadsTheHome) {
    GameLoadingScreen* c = makeCurtain();
    world().scenes().loadSceneNow("MgTestLandscape");
    // The fixture has already loaded Home once, so the test measures the increase and not the
    // total.
    const int loads = world().counters().get("scene:Home");
    for (int ret = 0; ret < 3; ++ret) {
        c->doTransitionToMain();
        wholeTransition();
    }
    // The second and third returns start from Home itself and must still load it again. The third
    // is also the interstitial's turn, which has to pass without a client.
    EXPECT_EQ(world().counters().get("scene:Home"), loads + 3);
    EXPECT_EQ(scene(), "Home");
    EXPECT_EQ(c->countToMain, 0);
    EXPECT_FALSE(c->onTransition);
}

TEST_F(GameLoadingScreenTest, APlainTransitionCallsBackWhileCovered) {
    GameLoadingScreen* c = makeCurtain();
    int called = 0;
    bool coveredThen = false;
    // The lambda captures locals by reference, which holds because the transition ends inside this
    // test. It records the state at the moment of the call, since by the end the screen is hidden
    // again.
    c->setOnCompleteFade(GameLoadingScreen::EventHandler([&] {
        ++called;
        coveredThen = c->Fade->color.a > 0.9f && c->LoadingScreen->activeSelf();
    }));
    c->doSimpleTransition();
    // This second request arrives while the first is running and is dropped, hence a single
    // callback.
    c->doSimpleTransition();
    wholeTransition();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(coveredThen);
    EXPECT_EQ(scene(), "Home");
    EXPECT_FALSE(c->LoadingScreen->activeSelf());
    EXPECT_FALSE(c->onTransition);
}

TEST_F(GameLoadingScreenTest, TheBackgroundIsAGradientOfTheColoursBottomFirst) {
    GameLoadingScreen* c = makeCurtain();
    // The gradient is drawn by the same image that fades, so the texture and the cover's alpha
    // belong to one component.
    ASSERT_EQ(c->backgroundImage.get(), c->Fade.get());
    const engine::Texture* t = c->backgroundImage->texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 1);
    ASSERT_EQ(t->height(), 3);
    // Four bytes make a pixel and the texture is one pixel wide, so the rows start at bytes 0, 4
    // and 8. The list given in makeCurtain() is red, green, blue from the bottom, which puts blue
    // in row 0 and red in row 2.
    const auto& px = t->pixels();  // top row first
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ((std::vector<int>{px[4], px[5], px[6]}), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ((std::vector<int>{px[8], px[9], px[10]}), (std::vector<int>{255, 0, 0}));
}

TEST_F(GameLoadingScreenTest, TheFigureIsLaidOutForTheOrientation) {
    GameLoadingScreen* c = makeCurtain();
    // makeCurtain() never sets myTransform; the curtain has to find the figure by its place under
    // the screen, so the order of the children there matters.
    ASSERT_TRUE(c->myTransform);
    frames(1);
    EXPECT_EQ(c->myTransform->offsetMin(), engine::Vec2(-90, -210));
    EXPECT_FLOAT_EQ(c->myTransform->transform().localScale().z, 0.0623111f);
    // Changing the orientation on a running curtain is enough: the layout is applied again by the
    // next frame, without waking the component anew.
    c->position = GameLoadingScreen::Orientation::Portrait;
    frames(1);
    EXPECT_EQ(c->myTransform->offsetMin(), engine::Vec2(-90, -227.5f));
    EXPECT_EQ(c->myTransform->transform().localScale(), engine::Vec3(0.08523215f, 0.08523215f, 0.08523215f));
}

}  // namespace
