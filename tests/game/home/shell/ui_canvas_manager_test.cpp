// The home's menu canvas: the coin wallet, one panel at a time with its closing animation and
// the world's touches switched off under it, the minigame selection, and the way into a minigame.
#include "game/home/shell/ui_canvas_manager.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/game_types.hpp"
#include "game/interaction/touch_handler.hpp"
#include "support/engine_fixture.hpp"

namespace {

// Exercises the home's UICanvasManager on a canvas built in code, with a panel for each menu, a
// coin counter and two extra objects. The balance is read from the settings when the manager
// wakes, and a purchase writes it back. Opening a shop or the fridge shows one panel and turns the
// world's touches off; closing turns them on at once but hides the panel only after a delay. That
// delay is why many tests act in the middle of a close and then wait, to see whether a pending
// step still strikes. Sounds are checked through the world's counters.
class UICanvasManagerTest : public testing_support::EngineFixture {
protected:
    UICanvasManagerTest() {
        game::registerGameTypes();
        makeSounds();
        // touchesOn dereferences TouchHandlerExtended::instance, so this has to run before any
        // test body.
        TouchHandlerExtended::Init();
    }

    void makeSounds() {
        engine::GameObject* g = world().createObject("Sounds");
        g->addComponent<engine::AudioSource>();
        auto* m = g->addComponent<AudioManager>();
        for (const char* tag : {"open-ui", "close-ui"}) {
            AudioManager::Audio a;
            a.tag = tag;
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = tag;
            clip->samples.assign(2000, 0.1f);
            a.clip = clip;
            m->audios.push_back(a);
        }
    }

    /// A panel whose animator closes on "trigger".
    engine::GameObject* panel(const char* name) {
        // Panels hang under the canvas, so canvas must already be set; makeManager does that
        // before its first call here.
        engine::GameObject* p = world().createObject(name, &canvas->transform());
        auto* anim = p->addComponent<engine::Animator>();
        engine::AnimClip open, close;
        open.name = "open";
        open.duration = 0.3f;
        close.name = "close";
        close.duration = 0.3f;
        anim->addClip(open);
        anim->addClip(close);
        anim->defaultClip = "open";
        anim->setTriggerClip("trigger", "close");
        // Starts hidden, so a panel found active later was shown by the manager.
        p->setActive(false);
        return p;
    }

    UICanvasManager* makeManager() {
        canvas = world().createObject("Canvas");
        canvas->setActive(false);  // wired before it wakes, as the scene loader does
        auto* m = canvas->addComponent<UICanvasManager>();
        m->FridgeUI = panel("Fridge");
        m->ShopFood = panel("ShopFood");
        m->ShopAccessory = panel("ShopAccessory");
        m->ShopPotions = panel("ShopPotions");
        m->GeneralShop = panel("GeneralShop");
        m->SelectGame = panel("SelectGame");
        m->MainUI = world().createObject("MainUI", &canvas->transform());
        engine::GameObject* counter = world().createObject("Counter", &canvas->transform());
        counterText = counter->addComponent<engine::Text>();
        m->textCounterCoins = counterText;
        for (const char* n : {"Bars", "Arrows"}) m->ObjsToHide.push_back(world().createObject(n, &canvas->transform()));
        canvas->setActive(true);
        return m;
    }

    bool touchesOn() const { return TouchHandlerExtended::instance->active; }
    // Reads the world's count of plays for a tag, which lets a test check a sound without any
    // audio output.
    int sounds(const char* tag) { return world().counters().get(std::string("sound:") + tag); }
    bool shown(const engine::Ref<engine::GameObject>& g) const { return g->activeSelf(); }
    // Rounds to the nearest frame: 0.25 s becomes 15 frames and 0.35 s becomes 21.
    void waitSeconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::GameObject* canvas = nullptr;
    engine::Text* counterText = nullptr;
};

TEST_F(UICanvasManagerTest, ANewPlayerStartsWithAHundredCoinsStoredAtOnce) {
    UICanvasManager* m = makeManager();
    EXPECT_EQ(m->currentCoins, 100);
    // The fallback of -1 would show up if the starting balance were held only in memory and not
    // stored.
    EXPECT_EQ(world().settings().getInt("coin", -1), 100);
    EXPECT_EQ(counterText->text(), "100");
    EXPECT_EQ(UICanvasManager::Instance.get(), m);
    EXPECT_FALSE(m->isOnMenu);
    EXPECT_FALSE(m->CurrentMenu);
}

TEST_F(UICanvasManagerTest, AStoredBalanceIsLoadedAndShown) {
    // Has to be set before makeManager, because the balance is read as the canvas wakes.
    world().settings().setInt("coin", 7);
    UICanvasManager* m = makeManager();
    EXPECT_EQ(m->currentCoins, 7);
    EXPECT_EQ(counterText->text(), "7");
}

TEST_F(UICanvasManagerTest, TryBuySpendsOnlyWhatTheBalanceAllows) {
    struct Case {
        int balance, cost;
        bool bought;
        int after;
    };
    const Case cases[] = {
        {30, 30, true, 0},    // exactly enough
        {29, 30, false, 29},  // one coin short
        {12, 5, true, 7},
        {0, 0, true, 0},      // free: always succeeds and writes the balance
        {10, -5, false, 10},  // a negative price would hand out coins
    };
    // Each row gets a new manager that loads its balance from the settings. With 12 coins and a
    // cost of 5, TryBuy returns true and 7 appears in the field, the counter text and the
    // settings; with 29 and 30 nothing changes and the deleted key stays absent.
    for (const Case& c : cases) {
        world().settings().setInt("coin", c.balance);
        UICanvasManager* m = makeManager();
        world().settings().deleteKey("coin");  // to see whether TryBuy writes
        EXPECT_EQ(m->TryBuy(c.cost), c.bought) << c.balance << " - " << c.cost;
        EXPECT_EQ(m->currentCoins, c.after);
        EXPECT_EQ(counterText->text(), std::to_string(c.after));
        EXPECT_EQ(world().settings().has("coin"), c.bought) << "only a purchase writes";
        if (c.bought) {
            EXPECT_EQ(world().settings().getInt("coin"), c.after);
        }
        // Removes the whole canvas, manager included, so the next row starts from its own stored
        // balance.
        world().destroy(canvas);
        frames(1);
    }
}

TEST_F(UICanvasManagerTest, OpeningAShopSwitchesTheWorldOffAndClosingAnimatesItOut) {
    UICanvasManager* m = makeManager();
    m->OpenShopFood();
    EXPECT_TRUE(m->isOnMenu);
    EXPECT_FALSE(touchesOn());
    EXPECT_TRUE(shown(m->ShopFood));
    // CurrentMenu refers to the panel's animator and not to the panel, which is how closing can
    // start the clip on it.
    EXPECT_EQ(m->CurrentMenu.get(), m->ShopFood->getComponent<engine::Animator>());
    EXPECT_EQ(sounds("open-ui"), 1);

    m->CloseActualMenu();
    EXPECT_TRUE(touchesOn()) << "the world answers again at once";
    EXPECT_EQ(m->CurrentMenu->currentState(), "close");
    EXPECT_EQ(sounds("close-ui"), 1);
    EXPECT_TRUE(m->isOnMenu) << "until the closing animation has played";
    EXPECT_TRUE(shown(m->ShopFood));
    // 30 frames, well past the 0.3 s close clip, so the delayed hide has run.
    waitSeconds(0.5f);
    EXPECT_FALSE(m->isOnMenu);
    EXPECT_FALSE(shown(m->ShopFood));
}

TEST_F(UICanvasManagerTest, EachOpenShowsOnlyItsPanel) {
    UICanvasManager* m = makeManager();
    // Pairs each open method with the panel field it should show, so one loop can check every
    // combination.
    const std::pair<void (UICanvasManager::*)(), engine::Ref<engine::GameObject> UICanvasManager::*> opens[] = {
        {&UICanvasManager::OpenFridge, &UICanvasManager::FridgeUI},
        {&UICanvasManager::OpenShopFood, &UICanvasManager::ShopFood},
        {&UICanvasManager::OpenShopAccessory, &UICanvasManager::ShopAccessory},
        {&UICanvasManager::OpenShopPotions, &UICanvasManager::ShopPotions},
        {&UICanvasManager::OpenGeneralShop, &UICanvasManager::GeneralShop},
    };
    // Nothing is closed between rounds: each open must itself hide the panel left by the round
    // before.
    for (const auto& [open, field] : opens) {
        (m->*open)();
        for (const auto& [o, other] : opens) EXPECT_EQ(shown(m->*other), other == field);
        EXPECT_FALSE(shown(m->SelectGame));
    }
}

TEST_F(UICanvasManagerTest, OpeningAnotherPanelCancelsAPendingClose) {
    UICanvasManager* m = makeManager();
    m->OpenFridge();
    m->CloseActualMenu();
    // The close is still pending at 0.25 s, as its clip alone lasts 0.3 s.
    waitSeconds(0.25f);
    m->OpenShopFood();
    EXPECT_FALSE(shown(m->FridgeUI)) << "hidden at once";
    EXPECT_FALSE(touchesOn());
    // Carries the clock to 0.75 s after the close, past the moment when its hide would have
    // struck.
    waitSeconds(0.5f);
    EXPECT_TRUE(shown(m->ShopFood)) << "the earlier close must not hide the new panel";
    EXPECT_TRUE(m->isOnMenu);
}

TEST_F(UICanvasManagerTest, ClosingTwiceHidesEverythingOnBothRuns) {
    UICanvasManager* m = makeManager();
    m->OpenShopPotions();
    m->CloseActualMenu();
    // The second close comes while the first is still waiting, so two delayed hides are in flight.
    waitSeconds(0.2f);
    m->CloseActualMenu();
    EXPECT_EQ(sounds("close-ui"), 2);
    waitSeconds(0.35f);  // the first close has run
    EXPECT_FALSE(m->isOnMenu);
    EXPECT_FALSE(shown(m->ShopPotions));
    // Now 0.8 s after the first close and 0.6 s after the second. The later run finds the panel
    // already hidden and must leave the state as it is.
    waitSeconds(0.25f);
    EXPECT_FALSE(m->isOnMenu);
}

TEST_F(UICanvasManagerTest, CloseBeforeAnyPanelDoesNothing) {
    UICanvasManager* m = makeManager();
    // CurrentMenu is still empty here, so there is no animator to trigger and the call must return
    // before it plays a sound.
    m->CloseActualMenu();
    waitSeconds(0.6f);
    EXPECT_EQ(sounds("close-ui"), 0);
    EXPECT_TRUE(touchesOn());
    EXPECT_FALSE(m->isOnMenu);
}

TEST_F(UICanvasManagerTest, TheSelectionHidesTheExtrasAndLeavesTheWorldOn) {
    UICanvasManager* m = makeManager();
    m->OpenSelectGame();
    EXPECT_TRUE(m->isOnMenu);
    // Unlike the shops, the selection keeps touches on; it hides MainUI at once and the extras
    // after a delay.
    EXPECT_TRUE(touchesOn());
    EXPECT_TRUE(shown(m->SelectGame));
    EXPECT_FALSE(shown(m->MainUI));
    EXPECT_TRUE(shown(m->ObjsToHide[0])) << "the extras go once the panel is in";
    waitSeconds(0.5f);
    for (auto& g : m->ObjsToHide) EXPECT_FALSE(shown(g));

    m->CloseActualMenu();
    // MainUI and the extras return immediately, while the selection panel stays until its close
    // has played.
    EXPECT_TRUE(shown(m->MainUI));
    for (auto& g : m->ObjsToHide) EXPECT_TRUE(shown(g));
    waitSeconds(0.5f);
    EXPECT_FALSE(shown(m->SelectGame));
    EXPECT_FALSE(m->isOnMenu);
}

TEST_F(UICanvasManagerTest, TheSelectionClosedQuicklyKeepsItsExtras) {
    UICanvasManager* m = makeManager();
    m->OpenSelectGame();
    waitSeconds(0.2f);
    m->CloseActualMenu();
    // Long enough for the delayed hiding of the extras to strike if closing had not cancelled it.
    waitSeconds(1.f);
    for (auto& g : m->ObjsToHide) EXPECT_TRUE(shown(g));
}

TEST_F(UICanvasManagerTest, TheSelectionOpensOnlyWithNoPanelOpen) {
    UICanvasManager* m = makeManager();
    m->OpenShopAccessory();
    m->OpenSelectGame();
    EXPECT_FALSE(shown(m->SelectGame));
    EXPECT_TRUE(shown(m->ShopAccessory));
    EXPECT_TRUE(shown(m->MainUI));
    // One sound, from the shop: the refused selection must return before it plays anything or
    // touches MainUI.
    EXPECT_EQ(sounds("open-ui"), 1);
}

TEST_F(UICanvasManagerTest, AMissingPanelIsRefusedWithoutHoldingTheWorld) {
    UICanvasManager* m = makeManager();
    // With the reference empty, the open must give up before it sets isOnMenu or turns touches
    // off; otherwise the world would stay blocked with no panel to close.
    m->ShopFood = nullptr;
    engine::LogCapture log;
    m->OpenShopFood();
    EXPECT_TRUE(log.contains("ShopFood"));
    EXPECT_FALSE(m->isOnMenu);
    EXPECT_TRUE(touchesOn());
}

// ---- minigames

TEST_F(UICanvasManagerTest, LoadMiniGameRefusesWithoutACurtainOrAScene) {
    // This scene is registered, so its refusal can only come from the absent curtain; MgNowhere is
    // not registered and is refused by name.
    world().scenes().registerScene("MgTestLandscape", [](engine::World&, engine::Scene&, std::string&) { return true; });
    UICanvasManager* m = makeManager();
    engine::LogCapture log;
    m->LoadMiniGame("MgTestLandscape");
    EXPECT_TRUE(log.contains("no loading curtain"));
    m->LoadMiniGame("MgNowhere");
    EXPECT_TRUE(log.contains("MgNowhere"));
    frames(2);
    EXPECT_FALSE(world().scenes().hasPendingLoad());
}

// The way through the real curtain into a minigame: tests/scenarios/home_menu_panels.qa.

}  // namespace
