// ModalAnimation on a plain transform in screen pixels (an 800 x 600 screen), frames at 1/60 s.
#include "game/interaction/modal_animation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/clip_field.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/screen.hpp"
#include "engine/tween/tween_registry.hpp"
#include "support/engine_fixture.hpp"

using engine::Ease;
using engine::Vec3;
using Dir = ModalAnimation::AnimationDirection;

namespace {

// Checks a panel's entrance and exit by position: it slides in from above on its first run and
// leaves to the right on hide(), each in half a second, or 30 frames. make() sets that up with a
// linear entrance and counts finished exits in the fixture. After an exit the panel is switched
// off and put back at its resting place, and showing it again replays the entrance. Further tests
// call hide() at awkward moments and check the audio sources and registered fields.
class ModalAnimationTest : public testing_support::EngineFixture {
protected:
    ModalAnimationTest() { engine::Screen::of(world()).setSize(800, 600); }
    ModalAnimation& make() {
        engine::GameObject* g = world().createObject("modal");
        g->transform().setPosition({10, 20, 3});
        auto* m = g->addComponent<ModalAnimation>();
        m->enterEase = Ease::Linear;
        m->enterDirection = Dir::Top;
        m->enterDuration = 0.5f;
        m->exitDirection = Dir::Right;
        m->exitDuration = 0.5f;
        m->onCompleteExit.addListener(engine::Callback<>([this] { ++exits; }));
        return *m;
    }
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    static Vec3 pos(const ModalAnimation& m) { return m.transform().position(); }
    int exits = 0;
};

}  // namespace

TEST_F(ModalAnimationTest, SlidesInOnItsFirstRunAfterTheDelay) {
    ModalAnimation& m = make();
    m.delay = 0.25f;
    frames(1);
    EXPECT_EQ(pos(m), Vec3(10, 620, 0));  // one screen above, z 0, waiting the delay
    run(0.25f);
    // The frame above and 14 of these 15 use up the delay, so just one frame of the slide shows:
    // 20 of the 600 pixels.
    EXPECT_NEAR(pos(m).y, 620 - 600 * (1 / 30.f), 1e-2f);
    run(0.5f);
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));
    EXPECT_EQ(m.restingPosition(), engine::Vec2(10, 20));
}

TEST_F(ModalAnimationTest, HideSlidesOutDeactivatesAndComesBackOnTheNextShow) {
    ModalAnimation& m = make();
    run(0.5f);
    m.hide();
    // At half the time the exit ease has reached only 0.5 * 0.5 = 0.25 of the way.
    run(0.25f);
    // Out towards the right edge with InFlash (one flash: slow start, then fast).
    EXPECT_NEAR(pos(m).x, 10 + 800 * 0.25f, 1e-2f);
    EXPECT_TRUE(m.gameObject().activeSelf());
    run(0.25f);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));  // back at rest, hidden

    m.gameObject().setActive(true);  // shown again: slides in again
    // Checked without a frame in between: activation itself places the panel at the start, so it
    // is not seen at rest first.
    EXPECT_EQ(pos(m), Vec3(10, 620, 0));
    run(0.5f);
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));
    m.hide();
    run(0.5f);
    EXPECT_EQ(exits, 2);
}

TEST_F(ModalAnimationTest, HideDuringTheEntranceTakesTheExitFromWhereThePanelIs) {
    ModalAnimation& m = make();
    run(0.25f);
    ASSERT_NEAR(pos(m).y, 320.f, 1e-2f);  // halfway down
    m.hide();
    // The start is the resting place, but the target keeps the interrupted height of 320, which is
    // why y moves as well: 20 + 300 / 4 = 95.
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));  // starts from the resting place ...
    run(0.25f);
    // ... towards the right edge of where it was: (810, 320), a quarter of the way (InFlash).
    EXPECT_NEAR(pos(m).x, 10 + 800 * 0.25f, 1e-2f);
    EXPECT_NEAR(pos(m).y, 20 + 300 * 0.25f, 1e-2f);
    run(0.25f);
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));  // the entrance did not pull it back
    EXPECT_EQ(exits, 1);
}

TEST_F(ModalAnimationTest, HideBeforeItsFirstRunDoesNothing) {
    ModalAnimation& m = make();
    m.hide();
    run(1.f);
    EXPECT_TRUE(m.gameObject().activeSelf());
    EXPECT_EQ(exits, 0);
    // z went from 3 to 0, so the entrance did run; only the early hide() was dropped.
    EXPECT_EQ(pos(m), Vec3(10, 20, 0));
}

TEST_F(ModalAnimationTest, SoundSourcesAreMadeForTheClipsGivenAndDoNotPlayByThemselves) {
    ModalAnimation& withSounds = make();
    // Clips must be in place before the first frame, which makes one source per clip, the
    // entrance's first.
    withSounds.enterSound = engine::makeEmptyClip("whoosh-in");
    withSounds.exitSound = engine::makeEmptyClip("whoosh-out");
    ModalAnimation& silent = make();
    frames(1);
    const auto sources = withSounds.gameObject().getComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->clip()->name, "whoosh-in");
    EXPECT_EQ(sources[1]->clip()->name, "whoosh-out");
    EXPECT_FALSE(sources[1]->isPlaying());
    EXPECT_TRUE(silent.gameObject().getComponents<engine::AudioSource>().empty());

    auto& registry = engine::TypeRegistry::global();
    registerModalAnimation(registry);
    const engine::TypeInfo* info = registry.find("ModalAnimation");
    ASSERT_NE(info, nullptr);
    for (const char* f : {"delay", "enterEase", "enterDirection", "enterDuration", "enterSound", "exitDirection",
                          "exitDuration", "exitSound", "onCompleteExit", "enterAudio", "exitAudio", "tweener",
                          "runAgain", "transformPositionOrigin"})
        EXPECT_NE(info->findField(f), nullptr) << f;
    EXPECT_NE(info->findOperation("hide"), nullptr);
    // An unset audio handle reads as null through the registry, so the silent panel tells the two
    // cases apart.
    EXPECT_FALSE(info->findField("enterAudio")->get(withSounds).is_null());
    EXPECT_TRUE(info->findField("exitAudio")->get(silent).is_null());
    // Only x and y of the resting position are kept; z is not part of it.
    EXPECT_EQ(info->findField("transformPositionOrigin")->get(silent), engine::Json::array({10.f, 20.f}));
}
