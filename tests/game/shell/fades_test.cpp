// Fades and scene-change controls: how long a fade covers, its callback once at full cover, a
// fade that carries a scene change and uncovers the new scene, local fades that wait or turn
// back at once, ChangeScene with and without a fade (and its error), OpenPanel, and the sound
// that outlives a scene change.
#include "game/shell/fade_transition.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/ui/button.hpp"
#include "game/game_types.hpp"
#include "game/shell/change_scene.hpp"
#include "support/engine_fixture.hpp"

namespace {

class FadesTest : public testing_support::EngineFixture {
protected:
    FadesTest() {
        game::registerGameTypes();
        auto none = [](engine::World&, engine::Scene&, std::string&) { return true; };
        world().scenes().registerScene("A", none);
        world().scenes().registerScene("B", [](engine::World& w, engine::Scene&, std::string&) {
            w.createObject("InB");
            return true;
        });
        world().scenes().setSceneList({"A", "B"});
        world().scenes().loadSceneNow("A");
    }
    template <typename F>
    F* makeFade(const std::string& name = "Fade") {
        auto* f = world().createObject(name)->addComponent<F>();
        f->color = {0.2f, 0.4f, 0.6f, 1};
        return f;
    }
    /// Frames until `done` holds (at most `limit`).
    template <typename P>
    int framesUntil(P done, int limit = 400) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            if (done()) return n;
        }
        return -1;
    }
    std::string scene() { return world().scenes().activeScene()->name(); }
};

TEST_F(FadesTest, ASceneChangeUnderAFadeCoversOnceSurvivesTheLoadAndUncoversTheNewScene) {
    FadeTransition* original = makeFade<FadeTransition>();
    auto* change = world().createObject("Play")->addComponent<ChangeScene>();
    change->sceneName = "B";
    change->hasFadeTransition = true;
    change->fade = original;
    int covered = 0;  // beforeChange runs in the fade's callback, at full cover
    change->beforeChange.addListener(engine::Callback<>([&] { ++covered; }));
    frames(1);
    EXPECT_FALSE(original->gameObject().activeSelf());  // a fade hides itself until it runs
    ASSERT_NE(change->fade.get(), original);             // ChangeScene works on a copy of its own
    ASSERT_NE(change->button.get(), nullptr);             // and gave itself a button
    engine::Ref<FadeTransition> copy = change->fade;

    change->button->press();
    EXPECT_TRUE(copy->isActive);
    EXPECT_FALSE(copy->BeginFade());  // one fade at a time

    // From 0.01 to 1 at 0.8 a second: about 1.24 s; the load follows at the end of that frame.
    const int n = framesUntil([&] { return scene() == "B"; });
    EXPECT_GE(n, 74);
    EXPECT_LE(n, 77);
    EXPECT_EQ(covered, 1);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->gameObject().scene()->isPersistent());
    frames(1);
    EXPECT_EQ(copy->fadeDir, -1);
    EXPECT_GT(copy->alpha, 0.95f);
    const engine::Rgba8 px = engine::RenderService::of(world()).capture().at(10, 10);
    EXPECT_NEAR(px.r, 51, 4);
    EXPECT_NEAR(px.b, 153, 4);

    // It uncovers the new scene and then goes; the callback never came again.
    const int gone = framesUntil([&] { return !copy; });
    EXPECT_GT(gone, 70);
    EXPECT_EQ(covered, 1);
    EXPECT_NE(world().find("InB"), nullptr);

    // load() goes the same way.
    world().scenes().loadSceneNow("A");
    auto* again = world().createObject("Play")->addComponent<ChangeScene>();
    again->sceneName = "B";
    again->hasFadeTransition = true;
    again->runOnClick = false;
    again->fade = makeFade<FadeTransition>();
    again->load();  // before its first frame: it sets itself up first
    EXPECT_GT(framesUntil([&] { return scene() == "B"; }), 70);
}

TEST_F(FadesTest, AFadeWhoseLoadIsRefusedUncoversTheSceneThatStays) {
    // A scene whose data does not build, and a name that is not a scene at all.
    world().scenes().registerScene(
        "Broken", [](engine::World&, engine::Scene&, std::string&) { return true; },
        [](std::string& error) {
            error = "Broken.json: objects[0].components[0]: unknown type";
            return false;
        });
    for (const char* target : {"Broken", "Nowhere"}) {
        SCOPED_TRACE(target);
        world().createObject("Stays");
        auto* change = world().createObject("Play")->addComponent<ChangeScene>();
        change->sceneName = target;
        change->hasFadeTransition = true;
        change->runOnClick = false;
        change->fade = makeFade<FadeTransition>();
        change->load();
        engine::Ref<FadeTransition> copy = change->fade;
        ASSERT_GT(framesUntil([&] { return copy && copy->isComplete; }), 70);
        // Covered for the load that does not come: it turns back and goes.
        EXPECT_GT(framesUntil([&] { return !copy; }), 70);
        EXPECT_EQ(scene(), "A");
        EXPECT_NE(world().find("Stays"), nullptr);
    }
}

TEST_F(FadesTest, AFadeBuiltWithItsSceneIsNotTurnedAroundByThatScenesLoad) {
    // Built with the scene, the fade wakes before the scene's "loaded" notice goes out.
    world().scenes().registerScene("WithFade", [](engine::World& w, engine::Scene&, std::string&) {
        auto* fade = w.createObject("Fade")->addComponent<FadeTransition>();
        auto* change = w.createObject("Play")->addComponent<ChangeScene>();
        change->sceneName = "B";
        change->hasFadeTransition = true;
        change->fade = fade;
        return true;
    });
    world().scenes().loadSceneNow("WithFade");
    frames(2);
    auto* change = world().find("Play")->getComponent<ChangeScene>();
    change->button->press();
    const int n = framesUntil([&] { return scene() == "B"; });
    EXPECT_GE(n, 74);
    EXPECT_LE(n, 77);
}

TEST_F(FadesTest, ALocalFadeWaitsCoveredUntilForcedInAndCanRunAgain) {
    FadeTransition* f = makeFade<FadeTransition>();
    f->isLocal = true;
    int covered = 0, completed = 0;
    f->onFadeOut(engine::Callback<>([&] { ++covered; }));
    f->onFadeComplete(engine::Callback<>([&] { ++completed; }));
    frames(1);
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(f->BeginFade());
        framesUntil([&] { return covered == round; });
        frames(120);  // stays covered
        EXPECT_EQ(f->alpha, 1.f);
        EXPECT_TRUE(f->gameObject().activeSelf());
        f->forceFadeIn();
        const int n = framesUntil([&] { return completed == round; });
        EXPECT_GE(n, 74);
        EXPECT_LE(n, 78);
        EXPECT_FALSE(f->gameObject().activeSelf());
        EXPECT_FALSE(f->isActive);
    }
    EXPECT_EQ(covered, 2);
    EXPECT_EQ(scene(), "A");
}

TEST_F(FadesTest, FadeLocalTransitionTurnsBackAtFullCover) {
    auto* f = makeFade<FadeLocalTransition>();
    int covered = 0, completed = 0;
    f->onFadeOut(engine::Callback<>([&] { ++covered; }));
    f->onFadeComplete(engine::Callback<>([&] { ++completed; }));
    frames(1);
    EXPECT_TRUE(f->isComplete());
    ASSERT_TRUE(f->BeginFade());
    EXPECT_FALSE(f->isComplete());
    EXPECT_FALSE(f->BeginFade());
    // From 0.1 to 1 at 0.8 a second: about 1.125 s.
    const int n = framesUntil([&] { return covered == 1; });
    EXPECT_GE(n, 67);
    EXPECT_LE(n, 70);
    EXPECT_EQ(f->fadeDir, -1);
    framesUntil([&] { return f->isComplete(); });
    EXPECT_EQ(covered, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_TRUE(f->BeginFade());  // reusable
}

TEST_F(FadesTest, ChangeSceneWithoutFadeOrButton) {
    // A missing fade is reported once, and then neither a click nor load() does anything.
    auto* broken = world().createObject("Broken")->addComponent<ChangeScene>();
    broken->sceneName = "B";
    broken->hasFadeTransition = true;
    frames(1);
    EXPECT_TRUE(engine::log::historyContains("Add FadeTransition obj, or unselect hasFadeTransition"));
    broken->button->press();
    broken->load();
    frames(2);
    EXPECT_EQ(scene(), "A");

    // Without a button and without runOnClick: no button is added; load() alone changes scene.
    auto* quiet = world().createObject("Quiet")->addComponent<ChangeScene>();
    quiet->runOnClick = false;
    frames(1);
    EXPECT_EQ(quiet->gameObject().getComponent<engine::Button>(), nullptr);
    quiet->load("B");
    frames(1);
    EXPECT_EQ(scene(), "B");
}

TEST_F(FadesTest, AClickWithoutFadeChangesSceneAtOnceAndOpenPanelShowsItsPanel) {
    auto* change = world().createObject("Play")->addComponent<ChangeScene>();
    change->sceneName = "B";
    auto* panel = world().createObject("Panel");
    panel->setActive(false);
    auto* open = world().createObject("Open")->addComponent<OpenPanel>();
    open->panel = panel;
    frames(1);
    open->button->press();
    EXPECT_TRUE(panel->activeSelf());
    change->button->press();
    frames(1);
    EXPECT_EQ(scene(), "B");
}

TEST_F(FadesTest, ASoundTransitionLivesThroughTheLoadUntilItsSoundEnds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "chime";
    clip->sampleRate = 22050;
    clip->samples.assign(22050 / 4, 0.1f);  // a quarter of a second
    auto* idle = world().createObject("Idle")->addComponent<SoundTransition>();
    idle->sound = clip;
    auto* s = world().createObject("Whoosh")->addComponent<SoundTransition>();
    frames(1);
    s->setSound(clip);
    s->playSound();
    world().scenes().loadScene("B");
    engine::Ref<SoundTransition> kept = s;
    frames(2);
    ASSERT_TRUE(kept);  // survived the load
    EXPECT_TRUE(kept->isInit);
    frames(30);
    EXPECT_FALSE(kept);  // gone once the sound stopped
}

TEST_F(FadesTest, ASoundNeverPlayedKeepsItsObject) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "chime";
    clip->sampleRate = 22050;
    clip->samples.assign(100, 0.1f);
    auto* s = world().createObject("Idle")->addComponent<SoundTransition>();
    s->sound = clip;
    engine::Ref<SoundTransition> kept = s;
    frames(30);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(kept->isInit);
}

}  // namespace
