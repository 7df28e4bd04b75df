// The minigame menu: icon names give the game and the scene, a click on a minigame stores the
// scroll position, tells the analytics the game alone and asks the curtain for the joined scene;
// other icons only show the native-ad panel; games not in the build show "soon" and start
// nothing. The carousel centres and zooms the nearest item on release, along its axes.
#include "game/shell/minigame_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/game_types.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "game/shell/outside_services.hpp"
#include "support/engine_fixture.hpp"

namespace {

class FakeNative : public engine::Behaviour, public NativeAdPanel {
public:
    // One entry per call, with the value passed, so the tests see both how often the panel was
    // asked for and that it was switched on.
    std::vector<bool> toggles;
    void ToggleNative(bool on) override { toggles.push_back(on); }
};

class FakeAnalytics : public engine::Behaviour, public PlayingGameAnalytics {
public:
    std::vector<std::pair<std::string, float>> games;
    void SetPlayingGame(const std::string& name, float time) override { games.emplace_back(name, time); }
};

class MenuTest : public testing_support::EngineFixture {
protected:
    MenuTest() {
        game::registerGameTypes();
        auto none = [](engine::World&, engine::Scene&, std::string&) { return true; };
        for (const char* name : {"Startup", "Home", "MgFooLandscape"}) world().scenes().registerScene(name, none);
        // MgMissingLandscape is in the scene list but has no registered builder. That gap is what
        // makes a game count as not in the build, so an icon for it must show "soon".
        world().scenes().setSceneList({"Startup", "Home", "MgFooLandscape", "MgMissingLandscape"});
        world().scenes().loadSceneNow("Home");
        canvas = world().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
    }

    // The position is the anchored one, relative to the parent, which is also the value the menu
    // stores and the carousel moves.
    engine::GameObject* uiObject(const std::string& name, engine::GameObject* parent, engine::Vec2 at,
                                 engine::Vec2 size) {
        engine::GameObject* g = world().createObject(name, &parent->transform());
        engine::RectTransform& r = engine::RectTransform::require(*g);
        r.setSizeDelta(size);
        r.setAnchoredPosition(at);
        return g;
    }

    engine::GameObject* canvas = nullptr;
};

// ------------------------------------------------------------------ icons

TEST_F(MenuTest, IconNamesSplitIntoGameAndScene) {
    struct Case {
        const char* name;
        bool ok;
        const char* game;
        const char* scene;
    };
    // The name is cut at the dashes: the second part is the game, and the second and third joined
    // are the scene, so "Icon-MgPetWhack-Landscape" gives MgPetWhackLandscape. A fourth part is
    // ignored. Two parts are too few, and a game part of one letter or none is refused. Shop
    // passes too: whether an icon is a minigame is decided elsewhere.
    const Case cases[] = {
        {"Icon-MgPetWhack-Landscape", true, "MgPetWhack", "MgPetWhackLandscape"},
        {"x-MgPrincessClimber-Portrait-old", true, "MgPrincessClimber", "MgPrincessClimberPortrait"},
        {"Icon-Shop-Panel", true, "Shop", "ShopPanel"},
        {"Icon-MgDino", false, "", ""},
        {"Icon-M-Landscape", false, "", ""},
        {"--", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string game, scene;
        EXPECT_EQ(GameIconUI::splitName(c.name, game, scene), c.ok) << c.name;
        // After a refusal nothing is promised about game and scene, so they are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(game, c.game) << c.name;
        EXPECT_EQ(scene, c.scene) << c.name;
    }
}

class IconClickTest : public MenuTest {
protected:
    // The services and the curtain are only created, not handed to the icons, which must find them
    // in the world. The grid's height of 37.5 is the value a click should store.
    IconClickTest() {
        native = world().createObject("NativeAds")->addComponent<FakeNative>();
        analytics = world().createObject("Analytics")->addComponent<FakeAnalytics>();
        curtain = world().createObject("GameLoadingScreen")->addComponent<GameLoadingScreen>();
        grid = uiObject("IconsGrid", canvas, {120, 37.5f}, {800, 200});
    }
    // The icon component goes on last, when its name, image and badge are in place. The badge
    // starts switched off, so a visible one means that the icon turned it on.
    GameIconUI* icon(const std::string& name) {
        engine::GameObject* g = uiObject(name, grid, {0, 0}, {100, 100});
        g->addComponent<engine::UiImage>();
        engine::GameObject* soon = uiObject("Soon", g, {0, -40}, {90, 30});
        soon->addComponent<engine::Text>();
        soon->addComponent<Model::MultilanguageText>()->nameID = "soon";  // as the menu's data has it
        soon->setActive(false);
        return g->addComponent<GameIconUI>();
    }
    FakeNative* native = nullptr;
    FakeAnalytics* analytics = nullptr;
    GameLoadingScreen* curtain = nullptr;
    engine::GameObject* grid = nullptr;
};

TEST_F(IconClickTest, AMinigameIconStoresThePositionTellsTheGameAndStartsTheJoinedScene) {
    GameIconUI* foo = icon("Icon-MgFoo-Landscape");
    frames(2);
    EXPECT_FALSE(foo->transform().find("Soon")->gameObject().activeSelf());
    // No frame runs between this reading and the click, so the time given to the analytics must
    // equal it.
    const float now = world().time().time();
    foo->OnPointerClick();
    EXPECT_EQ(native->toggles, std::vector<bool>{true});
    // The fallback of -99 cannot be mistaken for a stored position, so a key that was never
    // written fails the check.
    EXPECT_FLOAT_EQ(world().settings().getFloat("MenuYPos", -99), 37.5f);
    ASSERT_EQ(analytics->games.size(), 1u);
    EXPECT_EQ(analytics->games[0].first, "MgFoo");  // the game alone
    EXPECT_FLOAT_EQ(analytics->games[0].second, now);
    EXPECT_TRUE(engine::log::historyContains("Hee-Heeee Icon-MgFoo-Landscape"));
    EXPECT_TRUE(engine::log::historyContains("New menu posY 37.5"));
    EXPECT_TRUE(curtain->onTransition);

    // A second tap while the curtain runs: told again, but no second transition.
    foo->OnPointerClick();
    EXPECT_EQ(analytics->games.size(), 2u);
    // Thirty frames, half a second, are enough for this curtain to cover and switch. The load
    // counter then shows that two taps led to one load.
    frames(30);
    EXPECT_EQ(world().scenes().activeScene()->name(), "MgFooLandscape");
    EXPECT_EQ(world().counters().get("scene:MgFooLandscape"), 1);
}

TEST_F(IconClickTest, OtherIconsOnlyShowTheNativePanelAndMissingGamesShowSoon) {
    GameIconUI* shop = icon("Icon-Shop-Panel");
    // This name splits correctly and is a minigame, so only its unregistered scene holds it back.
    // "Odd", in contrast, cannot be split at all.
    GameIconUI* missing = icon("Icon-MgMissing-Landscape");
    GameIconUI* odd = icon("Odd");
    frames(2);
    engine::GameObject& badge = missing->transform().find("Soon")->gameObject();
    EXPECT_TRUE(badge.activeSelf());
    EXPECT_EQ(badge.getComponent<engine::Text>()->text(), "soon");
    // The tint is the second sign of an unavailable game, next to the badge, and is set on the
    // icon's own image.
    EXPECT_EQ(missing->gameObject().getComponent<engine::UiImage>()->color, GameIconUI::kSoonTint);
    EXPECT_FALSE(shop->transform().find("Soon")->gameObject().activeSelf());
    EXPECT_FALSE(missing->isAvailable());

    // All three still ask for the native panel, so that request comes before the icon decides
    // whether there is a game to start.
    for (GameIconUI* i : {shop, missing, odd}) i->OnPointerClick();
    EXPECT_EQ(native->toggles, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(world().settings().has("MenuYPos"));
    EXPECT_TRUE(analytics->games.empty());
    EXPECT_FALSE(curtain->onTransition);
    // As long as the wait that brings up MgFooLandscape in the test above, so staying on Home
    // means that nothing was started and not that it is merely late.
    frames(30);
    EXPECT_EQ(world().scenes().activeScene()->name(), "Home");
}

// The position has to be saved even when the panel, the analytics and the curtain are all absent,
// and a negative height must survive as it is.
TEST_F(MenuTest, WithoutAdsAnalyticsOrCurtainAClickStillStoresThePosition) {
    engine::GameObject* grid = uiObject("IconsGrid", canvas, {0, -12}, {800, 200});
    engine::GameObject* g = uiObject("Icon-MgFoo-Landscape", grid, {0, 0}, {100, 100});
    auto* foo = g->addComponent<GameIconUI>();
    frames(1);
    foo->OnPointerClick();
    EXPECT_FLOAT_EQ(world().settings().getFloat("MenuYPos", 0), -12.f);
    frames(30);
    EXPECT_EQ(world().scenes().activeScene()->name(), "Home");
}

// ------------------------------------------------------------------ carousel

class CarouselTest : public MenuTest {
protected:
    /// A 600 x 200 view in the middle of the screen; items at the given local points of the list.
    ScrollZoom* carousel(ScrollZoom::ScrollType type, float animTime, const std::vector<engine::Vec2>& items) {
        view = uiObject("Games", canvas, {0, 0}, {600, 200});
        list = uiObject("IconsGrid", view, {0, 0}, {1200, 200});
        for (std::size_t i = 0; i < items.size(); ++i)
            uiObject("Item" + std::to_string(i), list, items[i], {100, 100});
        view->setActive(false);  // wired before it wakes, as the scene loader does
        auto* scroll = view->addComponent<engine::ScrollRect>();
        // ScrollRect's content is the list, the object that slides, while the view stays still and
        // marks the middle the items are measured from.
        scroll->content = engine::RectTransform::of(*list);
        view->addComponent<TouchHandler>();
        auto* zoom = view->addComponent<ScrollZoom>();
        zoom->scrollType = type;
        zoom->animTime = animTime;
        // A centred item grows to 1.5 times its size over 0.1 s, or six frames. This runs on its
        // own clock, apart from the slide set by animTime.
        zoom->zoomSize = 1.5f;
        zoom->zoomTime = 0.1f;
        view->setActive(true);
        return zoom;
    }
    engine::Vec2 listAt() { return engine::RectTransform::of(*list)->anchoredPosition(); }
    // Moves the list directly, with no touch events, so a test chooses for itself which callback
    // the carousel hears afterwards.
    void dragTo(engine::Vec2 p) { engine::RectTransform::of(*list)->setAnchoredPosition(p); }
    engine::GameObject* view = nullptr;
    engine::GameObject* list = nullptr;
};

TEST_F(CarouselTest, AReleaseCentresTheNearestItemAlongTheCarouselsAxes) {
    struct Case {
        ScrollZoom::ScrollType type;
        engine::Vec2 expected;
    };
    // Dragged to (180, 0), the items stand at x -120, 80, 330 from the middle: item 1 is nearest.
    const Case cases[] = {
        {ScrollZoom::ScrollType::X, {100, 0}},
        {ScrollZoom::ScrollType::Y, {180, -30}},
        {ScrollZoom::ScrollType::ANY, {100, -30}},
    };
    for (const Case& c : cases) {
        ScrollZoom* zoom = carousel(c.type, 0.f, {{-300, 0}, {-100, 30}, {150, -20}});
        frames(1);
        dragTo({180, 0});
        // The handler's callback is called by hand in place of a real finger, and no frame follows
        // before the checks.
        zoom->touchHandler->touchEndedCallback(10, {0, 0});  // the finger lifts
        EXPECT_NEAR(listAt().x, c.expected.x, 0.01f) << static_cast<int>(c.type);  // at once: animTime 0
        EXPECT_NEAR(listAt().y, c.expected.y, 0.01f) << static_cast<int>(c.type);
        // The old carousel is removed before the next is built, so that only one listens and view
        // and list point to the current one.
        world().destroy(view);
        frames(1);
    }
}

TEST_F(CarouselTest, TheCentredItemGrowsTheOthersShrinkBackAndTiesKeepTheEarlierItem) {
    // With the list at 0 the first two items stand 100 to either side of the middle. Keeping the
    // earlier one means moving the list to +100.
    ScrollZoom* zoom = carousel(ScrollZoom::ScrollType::X, 0.15f, {{-100, 0}, {100, 0}, {300, 0}});
    frames(1);
    // Created: two items equally near the middle; the earlier one is centred and zoomed.
    ASSERT_EQ(zoom->panelSizes.size(), 3u);
    // Fifteen frames are 0.25 s, longer than both the 0.15 s slide and the 0.1 s zoom, so final
    // values can be expected.
    frames(15);
    EXPECT_NEAR(listAt().x, 100, 0.01f);
    EXPECT_NEAR(list->transform().child(0)->localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(list->transform().child(1)->localScale().x, 1.f, 1e-3f);

    // While the finger moves only the zoom follows; on release the list slides over 0.15 s.
    dragTo({-110, 0});
    // At -110 the items stand at -210, -10 and 190, so item 1 is nearest and takes over the zoom.
    // The list must stay where the finger left it.
    zoom->touchHandler->touchMovedCallback(10, {0, 0});
    frames(10);
    EXPECT_NEAR(listAt().x, -110, 0.01f);
    EXPECT_NEAR(list->transform().child(1)->localScale().x, 1.5f, 1e-3f);
    EXPECT_NEAR(list->transform().child(0)->localScale().x, 1.f, 1e-3f);
    zoom->touchHandler->touchEndedCallback(10, {0, 0});
    // One frame into a nine-frame slide from -110 to -100, the list must lie strictly between the
    // two: it has started but has not jumped.
    frames(1);
    EXPECT_GT(listAt().x, -110.f);
    EXPECT_LT(listAt().x, -100.f);
    // Eleven frames in all, about 0.18 s, which is past the end of the slide.
    frames(10);
    EXPECT_NEAR(listAt().x, -100, 0.01f);

    // Forced onto the last item.
    zoom->forceToCenterOnItem(&list->transform().child(2)->gameObject());
    frames(12);
    EXPECT_NEAR(listAt().x, -300, 0.01f);
    EXPECT_NEAR(list->transform().child(2)->localScale().x, 1.5f, 1e-3f);
}

/// A service that is only known by its registered name.
class ProbeService : public engine::Behaviour {
public:
    // Holds the arguments of the latest call only, as the operation below replaces the list and
    // does not add to it.
    std::vector<engine::Json> got;
};

TEST_F(MenuTest, AServiceKnownOnlyByItsRegisteredNameIsCalledWhenThereIsOne) {
    // The type and its operation are registered before the first call, so the false that follows
    // comes from there being no instance, not from an unknown name. The registry is global, and
    // the entry stays after this test's world is gone.
    engine::TypeRegistry::global().add<ProbeService>("ShellProbeService").op(
        "Tell", 2, [](ProbeService& p, const std::vector<engine::Json>& a, engine::ReferenceResolver*) -> engine::Json {
            p.got = a;
            return nullptr;
        });
    EXPECT_FALSE(outside_services::callOn(world(), "ShellProbeService", "Tell", {1, 2}));
    auto* probe = world().createObject("Probe")->addComponent<ProbeService>();
    EXPECT_TRUE(outside_services::callOn(world(), "ShellProbeService", "Tell", {engine::Json("MgFoo"), 2.5}));
    // The arguments must arrive in order and with their types kept, a string and then a number.
    EXPECT_EQ(probe->got, (std::vector<engine::Json>{"MgFoo", 2.5}));
    EXPECT_FALSE(outside_services::callOn(world(), "ShellProbeService", "Missing", {}));  // logged, no throw
}

}  // namespace
