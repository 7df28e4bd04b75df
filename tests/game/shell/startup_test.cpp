// The start-up: the loading line and the load keep their times from the moment the clip is
// prepared, the dots cycle, the switch comes when the load is done whether the clip has ended or
// not, a clip that never prepares still leads to the home, "MenuScrolled" is reset on every
// launch; the logo screen and the pulsing scene loader.
#include "game/shell/startup.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/video_player.hpp"
#include "engine/base/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "game/game_types.hpp"
#include "game/shell/change_scene.hpp"
#include "game/shell/load_screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

class StartupTest : public testing_support::EngineFixture {
protected:
    StartupTest() {
        game::registerGameTypes();
        world().scenes().registerScene("Startup", [](engine::World&, engine::Scene&, std::string&) { return true; });
        world().scenes().registerScene("Home", [](engine::World& w, engine::Scene&, std::string&) {
            w.createObject("HomeRoot");
            return true;
        });
        world().scenes().setSceneList({"Startup", "Home"});
        world().scenes().loadSceneNow("Startup");
    }

    /// The start-up as the scene data lays it out; a clip of `clipLength` seconds, or (< 0) a
    /// clip name that does not exist.
    void makeStartup(float clipLength) {
        text = world().createObject("LoadingText")->addComponent<engine::Text>();
        text->color = {0, 0, 0, 0};
        load = world().createObject("LoadIntro")->addComponent<LoadIntro>();
        load->LoadingText = text;
        engine::GameObject* introObject = world().createObject("Intro");
        vp = introObject->addComponent<engine::VideoPlayer>();
        if (clipLength >= 0) {
            auto clip = std::make_shared<engine::VideoClip>();
            clip->length = clipLength;
            vp->setClipData(clip);
        } else {
            vp->clip = "no_such_intro";
        }
        intro = introObject->addComponent<Intro>();
        intro->vp = vp;
    }
    /// Runs frames up to `t` game seconds since the start of the test's first frame.
    void until(float t) {
        while (world().time().time() + 1e-4f < t) frames(1);
    }
    std::string scene() { return world().scenes().activeScene()->name(); }

    engine::Text* text = nullptr;
    LoadIntro* load = nullptr;
    engine::VideoPlayer* vp = nullptr;
    Intro* intro = nullptr;
};

TEST_F(StartupTest, LoadingLineAt575DotsEvery02AndTheLoadAt625) {
    world().settings().setInt("MenuScrolled", 3);
    makeStartup(8.f);
    frames(1);  // the clip is prepared and starts in this frame
    const float t0 = world().time().time();
    EXPECT_EQ(world().settings().getInt("MenuScrolled"), -1);
    EXPECT_TRUE(vp->isPlaying());

    until(t0 + 5.7f);
    EXPECT_EQ(text->text(), "");
    until(t0 + 5.76f);
    EXPECT_EQ(text->text(), "Loading");
    EXPECT_EQ(load->loadOperation(), nullptr);
    until(t0 + 5.96f);
    EXPECT_EQ(text->text(), "Loading.");
    until(t0 + 6.2f);
    EXPECT_EQ(load->loadOperation(), nullptr);
    EXPECT_EQ(scene(), "Startup");
    // The load is asked for at 6.25 s; the start-up goes with the switch a frame later.
    engine::Ref<LoadIntro> alive = load;
    std::shared_ptr<engine::AsyncOperation> op;
    while (alive && !op && world().time().time() < t0 + 7.f) {
        frames(1);
        if (alive) op = alive->loadOperation();
    }
    ASSERT_NE(op, nullptr);
    EXPECT_NEAR(world().time().time() - t0, 6.25f, 0.02f);
    EXPECT_EQ(scene(), "Startup");
    frames(2);
    EXPECT_EQ(scene(), "Home");
    EXPECT_NE(world().find("HomeRoot"), nullptr);
}

TEST_F(StartupTest, TheDotsCycleEveryEightTenthsAndTheLineFadesInToBlack) {
    makeStartup(8.f);
    frames(1);
    load->startSequence(load->LoadingAnimation(), "LoadingAnimation");
    const float t0 = world().time().time();
    const char* cycle[] = {"Loading", "Loading.", "Loading..", "Loading...", "Loading", "Loading."};
    for (int i = 0; i < 6; ++i) {
        until(t0 + 0.2f * static_cast<float>(i) + 0.01f);
        EXPECT_EQ(text->text(), cycle[i]) << i;
    }
    until(t0 + 1.05f);
    EXPECT_EQ(text->color, (engine::Color{0, 0, 0, 1}));
}

TEST_F(StartupTest, TheLoadingLineStaysUpWhenTheClipEndsBeforeTheHomeIsLoaded) {
    // The clip ends at 5.9 s, between the loading line (5.75 s) and the load (6.25 s).
    makeStartup(5.9f);
    frames(1);
    const float t0 = world().time().time();
    until(t0 + 6.1f);
    EXPECT_TRUE(load->isVideoLoaded);
    EXPECT_FALSE(intro->gameObject().activeSelf());  // the video object went at its end
    EXPECT_EQ(scene(), "Startup");
    EXPECT_EQ(text->text().rfind("Loading", 0), 0u);
    until(t0 + 6.8f);
    EXPECT_EQ(scene(), "Home");  // the switch did not wait for anything else
}

TEST_F(StartupTest, AClipThatNeverPreparesStillLeadsHome) {
    makeStartup(-1.f);
    intro->prepareTimeout = 1.f;
    frames(1);
    EXPECT_TRUE(engine::log::historyContains("poop"));
    until(1.3f);
    EXPECT_TRUE(engine::log::historyContains("no_such_intro"));
    EXPECT_FALSE(intro->gameObject().activeSelf());
    EXPECT_EQ(text->text().rfind("Loading", 0), 0u) << text->text();  // at once, not 5.75 s later
    until(2.2f);
    EXPECT_EQ(scene(), "Home");
}

TEST_F(StartupTest, TheLogoScreenHandsOverAfterHalfASecond) {
    engine::GameObject* logo = world().createObject("Logo");
    auto* change = logo->addComponent<ChangeScene>();
    change->sceneName = "Home";
    change->runOnClick = false;
    auto* screen = logo->addComponent<LoadScreen>();
    int hidden = 0;
    screen->onHide.addListener(engine::Callback<>([&] { ++hidden; }));
    frames(1);
    const float t0 = world().time().time();
    EXPECT_EQ(screen->changeScene.get(), change);
    until(t0 + 0.48f);  // the last frame before the half second
    EXPECT_EQ(hidden, 0);
    frames(1);
    EXPECT_NEAR(world().time().time() - t0, 0.5f, 1e-3f);
    EXPECT_EQ(hidden, 1);
    frames(1);
    EXPECT_EQ(scene(), "Home");
}

TEST_F(StartupTest, SceneLoaderPulsesItsSpriteAndLoadsAfterOneAndAHalfSeconds) {
    auto* sprite = world().createObject("Loading")->addComponent<engine::SpriteRenderer>();
    sprite->color = {0.5f, 0.6f, 0.7f, 1};
    auto* loader = world().createObject("Loader")->addComponent<SceneLoader>();
    loader->loadingText = sprite;
    frames(1);
    EXPECT_TRUE(loader->loadScene);
    // A triangle wave of game time, two seconds a period; the colour stays.
    until(0.5f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 0.02f);
    until(1.f);
    EXPECT_NEAR(sprite->color.a, 1.f, 0.02f);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.6f);
    until(1.45f);
    EXPECT_EQ(scene(), "Startup");
    until(1.6f);
    EXPECT_EQ(scene(), "Home");
}

}  // namespace
