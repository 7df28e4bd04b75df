// The way home from a minigame: the world home button leaves only on a release over itself,
// the UI home button hands over to a scene's own "scene-home-btn", and the minigame canvas
// places the button and fits the camera by the scene's orientation.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/interaction/camera_fitting.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/shell/canvas_base_minigames.hpp"
#include "game/shell/game_loading_screen.hpp"
#include "game/shell/home_button_script.hpp"

namespace {

class HomeButtonTest : public interaction_test::InteractionFixture {
protected:
    // A bare curtain with no screen, image or bar wired. That is enough here, as the tests read
    // only onTransition, and the button is given no reference to it.
    GameLoadingScreen* curtain() {
        return world().createObject("GameLoadingScreen")->addComponent<GameLoadingScreen>();
    }
};

TEST_F(HomeButtonTest, LeavesOnlyOnAReleaseOverTheButton) {
    GameLoadingScreen* c = curtain();
    engine::GameObject* button = solid("scene-home-btn", {-6, 3}, {1.5f, 1.5f});
    button->addComponent<HomeButtonScript>();
    frames(1);

    // Pressed, dragged off and released elsewhere: nothing.
    down(1, {-6, 3});
    // A frame follows each input step, so that the button handles the press, the move and the
    // release one after another and not as one change.
    frames(1);
    EXPECT_TRUE(button->getComponent<HomeButtonScript>()->isMouseDown);
    move(1, {2, 0});
    frames(1);
    // The release comes 8 units to the right of the button. The press alone had set isMouseDown,
    // so that flag cannot be the only condition for leaving.
    up(1, {2, 0});
    frames(1);
    EXPECT_FALSE(c->onTransition);

    // Pressed and released on it: the curtain takes us home.
    down(1, {-6, 3});
    frames(1);
    up(1, {-6, 3});
    frames(1);
    EXPECT_TRUE(c->onTransition);
    // The flag must drop with the release, otherwise a later release over the button could count
    // without a press of its own.
    EXPECT_FALSE(button->getComponent<HomeButtonScript>()->isMouseDown);
}

// Both ways of leaving are called directly, the global button's method and the static function,
// with no curtain in the world. Reaching SUCCEED() is the whole check.
TEST_F(HomeButtonTest, WithoutACurtainTheButtonDoesNothing) {
    engine::GameObject* g = world().createObject("Canvas");
    auto* back = g->addComponent<GlobalBackButton>();
    back->BackToMainMenu();
    HomeButtonScript::OnChangeScene();
    frames(1);
    SUCCEED();
}

TEST_F(HomeButtonTest, TheGlobalButtonHandsOverToTheScenesOwnHomeButton) {
    // The pass without the scene's own button must come first: the object made in the second pass
    // is not destroyed inside the loop.
    for (const bool sceneHasOne : {false, true}) {
        if (sceneHasOne) world().createObject("scene-home-btn");
        engine::GameObject* canvasObj = world().createObject("Canvas");
        auto* canvas = canvasObj->addComponent<engine::Canvas>();
        engine::GameObject* buttonObj = world().createObject("Home", &canvasObj->transform());
        // Inactive while it is put together, so the image is already there when GlobalBackButton
        // wakes and looks for what to hide.
        buttonObj->setActive(false);
        auto* image = buttonObj->addComponent<engine::UiImage>();
        buttonObj->addComponent<GlobalBackButton>();
        buttonObj->setActive(true);
        frames(1);
        EXPECT_EQ(image->enabled(), !sceneHasOne) << sceneHasOne;
        engine::GameObject* own = world().find("scene-home-btn");
        // The test creates the scene's button as an empty object, so a HomeButtonScript on it can
        // only have been added by the global button. In the first pass own is null and the
        // expression is false.
        EXPECT_EQ(own && own->getComponent<HomeButtonScript>(), sceneHasOne) << sceneHasOne;
        EXPECT_EQ(canvas->sortingLayerName(), "FrontUI");
        // The canvas goes before the next pass, and the frame lets the removal take effect, so
        // that two global buttons do not run side by side.
        world().destroy(canvasObj);
        frames(1);
    }
}

struct PlaceCase {
    const char* scene;
    CanvasBaseMinigames::Orientation position;
    engine::Vec2 anchor;
    engine::Vec2 at;
    engine::Vec3 scale;
    const char* fitting;  // "Landscape", "Portrait" or "" (left as it was)
};

class CanvasBaseMinigamesTest : public testing_support::EngineFixture {
protected:
    CanvasBaseMinigamesTest() { game::registerGameTypes(); }

    /// Loads a scene of that name holding a main camera and the minigame canvas.
    CanvasBaseMinigames* load(const std::string& name, CanvasBaseMinigames::Orientation position, bool withCanvas,
                              bool cameraHasLandscape = false) {
        // The world keeps this builder after load() returns, so the parameters are captured by
        // value.
        world().scenes().registerScene(name, [=](engine::World& w, engine::Scene&, std::string&) {
            engine::GameObject* cam = w.createObject("Main Camera");
            cam->setTag("MainCamera");
            cam->addComponent<engine::Camera>();
            if (cameraHasLandscape) cam->addComponent<AdaptativeCameraLandscape>();
            engine::GameObject* ui = w.createObject("CanvasMinigame");
            if (withCanvas) ui->addComponent<engine::Canvas>();
            engine::GameObject* home = w.createObject("HomeButton", &ui->transform());
            auto& rt = engine::RectTransform::require(*home);
            // A recognisable starting place: centred anchors and an offset of (10, 20). Rows that
            // must leave the button alone expect exactly these values back.
            rt.setAnchorMin({0.5f, 0.5f});
            rt.setAnchorMax({0.5f, 0.5f});
            rt.setAnchoredPosition({10, 20});
            // Added last, when the camera, the canvas and the button already exist. The position
            // is set only after addComponent returns, so the placement must read it later than
            // that for the Left and Right rows to differ.
            ui->addComponent<CanvasBaseMinigames>()->position = position;
            return true;
        });
        // A failed load is reported but does not stop the helper, and the result can be null; the
        // table test checks for that before using it.
        EXPECT_TRUE(world().scenes().loadSceneNow(name));
        return world().findObjectOfType<CanvasBaseMinigames>();
    }
    engine::GameObject* camera() { return world().find("Main Camera"); }
};

TEST_F(CanvasBaseMinigamesTest, PlacesTheHomeButtonAndFitsTheCameraByTheScenesName) {
    using O = CanvasBaseMinigames::Orientation;
    // The scene's name picks the camera fitting and, together with position, the button's place.
    // Left anchors to the top left corner and moves inwards by +277, Right to the top right by
    // -277. Custom still fits the camera but leaves the button, and a name with neither word
    // changes neither. The portrait offsets, 134 and -138, are not mirror images.
    const PlaceCase cases[] = {
        {"MgALandscape", O::Left, {0, 1}, {277, -531}, {2.4f, 2.4f, 0}, "Landscape"},
        {"MgBLandscape", O::Right, {1, 1}, {-277, -531}, {2.4f, 2.4f, 0}, "Landscape"},
        {"MgCPortrait", O::Left, {0, 1}, {134, -340}, {1.3671f, 1.3671f, 0}, "Portrait"},
        {"MgDPortrait", O::Right, {1, 1}, {-138, -340}, {1.3671f, 1.3671f, 0}, "Portrait"},
        {"MgELandscape", O::Custom, {0.5f, 0.5f}, {10, 20}, {1, 1, 1}, "Landscape"},
        {"MgPlain", O::Left, {0.5f, 0.5f}, {10, 20}, {1, 1, 1}, ""},
    };
    for (const PlaceCase& k : cases) {
        // Loading the next scene replaces the one before, so the lookups by name and type find
        // this row's camera and canvas.
        CanvasBaseMinigames* c = load(k.scene, k.position, true);
        ASSERT_NE(c, nullptr) << k.scene;
        EXPECT_EQ(c->myScene, k.scene);
        ASSERT_TRUE(c->homeButton) << k.scene;
        EXPECT_EQ(c->homeButton->anchorMin(), k.anchor) << k.scene;
        EXPECT_EQ(c->homeButton->anchorMax(), k.anchor) << k.scene;
        EXPECT_EQ(c->homeButton->anchoredPosition(), k.at) << k.scene;
        EXPECT_EQ(c->homeButton->transform().localScale(), k.scale) << k.scene;
        EXPECT_EQ(c->myCanvas->renderMode, engine::CanvasRenderMode::ScreenSpaceCamera) << k.scene;
        EXPECT_EQ(c->myCanvas->worldCamera.get(), camera()->getComponent<engine::Camera>()) << k.scene;
        EXPECT_EQ(c->myCanvas->sortingOrder(), 999);
        EXPECT_EQ(c->myCanvas->sortingLayerName(), "FrontUI");
        const std::string f = k.fitting;
        // Both fittings are tested against the same word, so a row fails if the wrong one is
        // present as well as if the right one is absent.
        EXPECT_EQ(camera()->getComponent<AdaptativeCameraLandscape>() != nullptr, f == "Landscape") << k.scene;
        EXPECT_EQ(camera()->getComponent<AdaptativeCameraPortrait>() != nullptr, f == "Portrait") << k.scene;
    }
}

TEST_F(CanvasBaseMinigamesTest, APortraitSceneSwapsALandscapeFittingForAPortraitOne) {
    engine::LogCapture log;
    load("MgTowerPortrait", CanvasBaseMinigames::Orientation::Left, true, true);
    EXPECT_TRUE(log.contains("Portrait"));
    EXPECT_EQ(camera()->getComponent<AdaptativeCameraLandscape>(), nullptr);  // gone at once
    frames(1);
    // Counting the components catches a landscape fitting that is merely detached from lookup, and
    // a portrait one added twice.
    EXPECT_EQ(camera()->getComponents<engine::Component>().size(), 3u);  // transform, camera, portrait fit
    EXPECT_NE(camera()->getComponent<AdaptativeCameraPortrait>(), nullptr);
}

// The missing canvas must not end the set-up early: the button still gets the landscape Left
// offset of (277, -531), and the camera its fitting.
TEST_F(CanvasBaseMinigamesTest, WithoutACanvasItLogsAndStillPlacesAndFits) {
    engine::LogCapture log;
    CanvasBaseMinigames* c = load("MgNoCanvasLandscape", CanvasBaseMinigames::Orientation::Left, false);
    EXPECT_TRUE(log.contains("Debe tener el componente"));
    EXPECT_FALSE(c->myCanvas);
    // The button is reached through the hierarchy, as the canvas object's only child, so the check
    // does not lean on the component's own reference.
    auto* rt = engine::RectTransform::of(c->transform().child(0)->gameObject());
    EXPECT_EQ(rt->anchoredPosition(), engine::Vec2(277, -531));
    EXPECT_NE(camera()->getComponent<AdaptativeCameraLandscape>(), nullptr);
}

}  // namespace
