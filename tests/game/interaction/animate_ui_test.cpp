// AnimateUI on plain transforms in screen pixels (an 800 x 600 screen), frames at 1/60 s.
#include "game/interaction/animate_ui.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/tween/tween_registry.hpp"
#include "support/engine_fixture.hpp"

using engine::Ease;
using engine::Vec3;

namespace {

// Drives AnimateUI on bare transforms and once on a canvas element, and checks where each kind of
// animation stands after a counted number of frames. Settings are written after the component is
// added and before the first frame, because that frame is when they are read and the motion
// starts. Time moves only through run() and frames(), so the expected positions follow from
// duration, easing and the 800 x 600 screen. reshow() switches an object off and on between frames
// to test when an entrance replays.
class AnimateUITest : public testing_support::EngineFixture {
protected:
    AnimateUITest() { engine::Screen::of(world()).setSize(800, 600); }
    // The resting z is 5 rather than 0 so that a test can tell whether an animation rewrites z:
    // entrances end at z 0, while scaling leaves the 5.
    AnimateUI& make(Vec3 at = {100, 200, 5}) {
        engine::GameObject* g = world().createObject("panel");
        g->transform().setPosition(at);
        auto* a = g->addComponent<AnimateUI>();
        a->ease = Ease::Linear;
        a->duration = 0.5f;
        a->playInit = true;
        return *a;
    }
    // Rounds to the nearest frame, since a product such as 0.05f * 60 need not be a whole number
    // and a plain cast could drop a frame.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    static Vec3 pos(const AnimateUI& a) { return a.transform().position(); }
    // Both switches happen without a frame in between, so whatever has changed right after this
    // call was done by the activation itself.
    static void reshow(AnimateUI& a) {
        a.gameObject().setActive(false);
        a.gameObject().setActive(true);
    }
};

}  // namespace

TEST_F(AnimateUITest, EntranceFromBelowEndsExactlyAtItsRestingPlace) {
    AnimateUI& a = make();
    a.entranceDirection = AnimateUI::EntranceDirection::Bottom;
    frames(1);  // the first run places it one screen height below (z 0) and starts moving
    // The start is 200 - 600 = -400, and a linear half second is 30 frames of 20 pixels, so after
    // one frame y is -380.
    EXPECT_NEAR(pos(a).y, -400 + 600 / 30.f, 1e-3f);
    EXPECT_EQ(pos(a).x, 100.f);
    EXPECT_EQ(pos(a).z, 0.f);
    run(0.5f);
    EXPECT_EQ(pos(a), Vec3(100, 200, 0));
    EXPECT_EQ(a.currentTween().active(), false);
    EXPECT_TRUE(a.willRunAgain());
}

TEST_F(AnimateUITest, EntranceOfAnElementOnACanvas) {
    engine::GameObject* canvas = world().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    engine::GameObject* g = world().createObject("Button", &canvas->transform());
    engine::RectTransform& rect = engine::RectTransform::require(*g);
    rect.setSizeDelta({100, 50});
    rect.setAnchoredPosition({0, 100});
    auto* a = g->addComponent<AnimateUI>();
    a->duration = 0.5f;
    a->playInit = true;
    a->entranceDirection = AnimateUI::EntranceDirection::Bottom;
    a->ease = Ease::InExpo;
    frames(1);
    // The resting centre at 400 less 600 is -200; with half the height of 50 added, the top edge
    // is near -175.
    EXPECT_LT(rect.worldRect().y + rect.worldRect().height, 0.f);  // below the screen
    run(0.5f);
    EXPECT_EQ(rect.worldRect().center(), engine::Vec2(400, 400));  // the screen's middle, 100 up
    EXPECT_EQ(rect.anchoredPosition(), engine::Vec2(0, 100));
}

TEST_F(AnimateUITest, EntranceDirectionsAndOrientations) {
    struct Case {
        AnimateUI::EntranceDirection direction;
        AnimateUI::EntranceOrientation orientation;
        Vec3 start, end;
    };
    using D = AnimateUI::EntranceDirection;
    using O = AnimateUI::EntranceOrientation;
    // In starts one screen away on the named side and ends at rest; Out goes the other way. Left
    // gives 100 - 800 = -700, Right 100 + 800 = 900, Top 200 + 600 = 800.
    const Case cases[] = {
        {D::Top, O::In, {100, 800, 0}, {100, 200, 0}},
        {D::Left, O::In, {-700, 200, 0}, {100, 200, 0}},
        {D::Right, O::Out, {100, 200, 0}, {900, 200, 0}},
        {D::Bottom, O::Out, {100, 200, 0}, {100, -400, 0}},
    };
    for (const auto& c : cases) {
        AnimateUI& a = make();
        a.entranceDirection = c.direction;
        a.entranceOrientation = c.orientation;
        a.ease = Ease::InExpo;  // barely moves in the first frame
        frames(1);
        // At 1/30 of the time InExpo has covered about a thousandth of the way, roughly one pixel
        // of 800, so a tolerance of 2 still tells the start from the end.
        EXPECT_NEAR(glm::distance(pos(a), c.start), 0.f, 2.f) << static_cast<int>(c.direction);
        run(0.5f);
        EXPECT_EQ(pos(a), c.end) << static_cast<int>(c.direction);
    }
}

TEST_F(AnimateUITest, NotPlayingAtFirstWaitsOffScreenUntilPlay) {
    AnimateUI& a = make();
    a.playInit = false;
    a.entranceDirection = AnimateUI::EntranceDirection::Bottom;
    run(1.f);
    EXPECT_EQ(pos(a), Vec3(100, -400, 0));
    a.play();
    run(0.5f);
    EXPECT_EQ(pos(a), Vec3(100, 200, 0));
}

TEST_F(AnimateUITest, AFinishedEntranceReplaysWhenShownAgainARepeatingOneDoesNot) {
    AnimateUI& once = make();
    once.entranceDirection = AnimateUI::EntranceDirection::Bottom;
    AnimateUI& looping = make({0, 0, 0});
    looping.entranceDirection = AnimateUI::EntranceDirection::Left;
    looping.repeat = true;
    // Two loops of 0.5 s are over well before the 1.5 s run below ends.
    looping.loops = 2;
    run(1.5f);
    EXPECT_EQ(pos(once), Vec3(100, 200, 0));
    EXPECT_EQ(pos(looping), Vec3(0, 0, 0));

    reshow(once);
    reshow(looping);
    EXPECT_EQ(pos(once), Vec3(100, -400, 0));  // placed below again at once
    EXPECT_EQ(pos(looping), Vec3(0, 0, 0));
    run(0.25f);
    EXPECT_NEAR(pos(once).y, -100.f, 1e-2f);
    EXPECT_EQ(pos(looping), Vec3(0, 0, 0));
    run(0.25f);
    EXPECT_EQ(pos(once), Vec3(100, 200, 0));
}

TEST_F(AnimateUITest, ShownAgainBeforeTheFirstRunDoesNotReplay) {
    AnimateUI& a = make();
    a.entranceDirection = AnimateUI::EntranceDirection::Bottom;
    reshow(a);  // before its first run: nothing to replay
    run(0.25f);
    EXPECT_NEAR(pos(a).y, -100.f, 1e-2f);
    reshow(a);  // mid-entrance: not finished yet, it goes on
    // These 15 frames complete the original 30; a restart would only have reached -100 here.
    run(0.25f);
    EXPECT_EQ(pos(a), Vec3(100, 200, 0));
}

TEST_F(AnimateUITest, TransitionMirrorsAtEachTurn) {
    AnimateUI& a = make({0, 0, 0});
    a.typeAnimation = AnimateUI::TypeAnimation::Transition;
    // A range of 100 means 50 to either side of the resting x. The opening move to +50 takes 0.25
    // s and a full swing 0.5 s, so the speed stays at 200 pixels a second and 12 frames give 40.
    a.transitionRange = 100.f;
    a.transitionBackEffect = true;
    a.repeat = true;
    a.loops = 2;
    a.loopType = engine::LoopType::Yoyo;
    run(0.2f);  // first half, towards +50: not mirrored
    EXPECT_NEAR(pos(a).x, 40.f, 1e-2f);
    EXPECT_EQ(a.transform().localEulerAngles().y, 0.f);
    run(0.05f);  // at +50 the swing back begins, mirrored
    EXPECT_NEAR(pos(a).x, 50.f, 1e-2f);
    EXPECT_EQ(a.transform().localEulerAngles().y, 180.f);
    run(0.5f);  // end of the first loop at -50: mirrored back
    EXPECT_NEAR(pos(a).x, -50.f, 1.f);
    EXPECT_EQ(a.transform().localEulerAngles().y, 0.f);
    // Yoyo plays the second loop backwards, from -50 to +50, where the mirroring returns.
    run(0.5f);
    EXPECT_NEAR(pos(a).x, 50.f, 1e-2f);
    EXPECT_EQ(a.transform().localEulerAngles().y, 180.f);
}

TEST_F(AnimateUITest, RotationAndScale) {
    AnimateUI& r = make({0, 0, 0});
    r.typeAnimation = AnimateUI::TypeAnimation::Rotation;
    r.rotationRange = 45.f;
    r.invertedInit = true;  // no sign for UI rotations
    AnimateUI& s = make();
    s.typeAnimation = AnimateUI::TypeAnimation::Scale;
    run(0.5f);
    EXPECT_NEAR(r.transform().eulerAngles().z, 45.f, 1e-3f);
    EXPECT_EQ(s.transform().localScale(), Vec3(1.5f));
    EXPECT_EQ(pos(s), Vec3(100, 200, 5));  // untouched
}

TEST_F(AnimateUITest, RegisteredWithEveryFieldAndOperation) {
    auto& registry = engine::TypeRegistry::global();
    registerAnimateUI(registry);
    const engine::TypeInfo* info = registry.find("AnimateUI");
    ASSERT_NE(info, nullptr);
    for (const char* f : {"typeAnimation", "ease", "duration", "delay", "playInit", "repeat", "infinite", "loops",
                          "loopType", "invertedInit", "entranceDirection", "entranceOrientation",
                          "transitionOrientation", "transitionRange", "transitionBackEffect", "scale",
                          "rotationRange", "rotateMode", "tweener", "runAgain"})
        EXPECT_NE(info->findField(f), nullptr) << f;
    EXPECT_NE(info->findOperation("play"), nullptr);
    EXPECT_NE(info->findOperation("stop"), nullptr);
}
