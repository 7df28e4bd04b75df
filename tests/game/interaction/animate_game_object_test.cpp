// AnimateGameObject on a world object, driven by the frame loop at 1/60 s.
#include "game/interaction/animate_game_object.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/tween/tween_registry.hpp"
#include "support/engine_fixture.hpp"

using engine::Ease;
using engine::LoopType;
using engine::Vec3;

namespace {

// Checks the motion, playback control and reflection data of AnimateGameObject by sampling its
// transform at chosen times. Each test sets fields after make() and before the first run(),
// because the component reads them when the frames begin. A transition first moves half its range
// in half its duration and only then starts the main tween, whereas scale and rotation start the
// main tween directly. Play and Pause act on that main tween, which currentTween() exposes.
class AnimateGameObjectTest : public testing_support::EngineFixture {
protected:
    AnimateGameObject& make(Vec3 at = {2, 3, 0}) {
        engine::GameObject* g = world().createObject("deco");
        g->transform().setPosition(at);
        auto* a = g->addComponent<AnimateGameObject>();
        // Linear easing over one second makes progress equal to elapsed time, so the expected
        // values can be worked out by hand.
        a->ease = Ease::Linear;
        a->duration = 1.f;
        return *a;
    }
    // Rounds to whole frames, so 0.25 s is exactly 15 steps.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    static float x(const AnimateGameObject& a) { return a.transform().position().x; }
};

}  // namespace

TEST_F(AnimateGameObjectTest, TransitionSwingsAroundItsStart) {
    AnimateGameObject& a = make();
    a.typeAnimation = AnimateGameObject::TypeAnimation::Transition;
    a.transitionRange = 2.f;
    a.repeat = true;
    a.infinite = true;
    a.loopType = LoopType::Yoyo;
    run(0.25f);  // the unconfigured first half: +half the range over half the duration
    EXPECT_NEAR(x(a), 2.5f, 1e-3f);
    // The opening half-move is a separate tween, so currentTween() is still empty while it runs.
    EXPECT_FALSE(a.currentTween().active());
    run(0.25f);
    EXPECT_NEAR(x(a), 3.f, 1e-3f);
    // From 3 the main tween travels the full range of 2 downwards in 1 s: halfway gives 2, the end
    // gives 1, and the yoyo leg returns to 3.
    run(0.5f);
    EXPECT_NEAR(x(a), 2.f, 1e-3f);
    EXPECT_EQ(a.currentTween().id().text(), "general_deco");
    EXPECT_EQ(a.currentTween().loops(), -1);
    run(0.5f);
    EXPECT_NEAR(x(a), 1.f, 1e-3f);
    run(1.f);  // yoyo back to +half
    EXPECT_NEAR(x(a), 3.f, 1e-3f);
    EXPECT_NEAR(a.transform().position().y, 3.f, 1e-6f);
}

TEST_F(AnimateGameObjectTest, TransitionOnYLocallyAndInverted) {
    engine::GameObject* parent = world().createObject("parent");
    parent->transform().setPosition({0, 10, 0});
    AnimateGameObject& a = make();
    // Passing false keeps the local values, so local y stays 3 under a parent at height 10; a
    // world-space animation would give different numbers.
    a.transform().setParent(&parent->transform(), false);
    a.typeAnimation = AnimateGameObject::TypeAnimation::Transition;
    a.transitionOrientation = AnimateGameObject::OrientationType::Y;
    a.localAnimation = true;
    a.invertedInit = true;
    // Half of 4 is 2, and inverted means downwards first: 3 - 2 = 1, then the full range upwards
    // gives 5.
    a.transitionRange = 4.f;
    run(0.5f);
    EXPECT_NEAR(a.transform().localPosition().y, 1.f, 1e-3f);  // 3 - 2
    run(1.f);
    EXPECT_NEAR(a.transform().localPosition().y, 5.f, 1e-3f);  // then +4
}

TEST_F(AnimateGameObjectTest, NotPlayingAtFirstTheTransitionStillMakesItsFirstHalfMove) {
    // typeAnimation is left alone, so this also relies on Transition being the default.
    AnimateGameObject& a = make();
    a.transitionRange = 2.f;
    a.playInit = false;
    a.Play();  // no current tween yet: nothing happens
    a.Pause();
    run(0.5f);
    EXPECT_NEAR(x(a), 3.f, 1e-3f);
    // A full second passes after the half-move without movement, because playInit is false and the
    // main tween was created paused.
    run(1.f);
    EXPECT_NEAR(x(a), 3.f, 1e-3f);  // waiting, paused
    EXPECT_FALSE(a.currentTween().isPlaying());
    a.Play();
    // Half of the main tween's 2 units: 3 - 1 = 2.
    run(0.5f);
    EXPECT_NEAR(x(a), 2.f, 1e-3f);
}

TEST_F(AnimateGameObjectTest, PlayRestartsFromTheStartWithTheDelayAndKeepsTheTween) {
    AnimateGameObject& a = make();
    a.typeAnimation = AnimateGameObject::TypeAnimation::Scale;
    a.scale = 3.f;
    a.delay = 0.5f;
    run(0.25f);
    EXPECT_EQ(a.transform().localScale().x, 1.f);  // in the delay
    // One second in total, of which 0.5 s was delay; half of the way from 1 to 3 is 2.
    run(0.75f);
    EXPECT_NEAR(a.transform().localScale().x, 2.f, 1e-3f);
    a.Pause();
    run(1.f);
    EXPECT_NEAR(a.transform().localScale().x, 2.f, 1e-3f);

    a.Play();
    EXPECT_EQ(a.transform().localScale().x, 1.f);  // back to the start at once
    run(0.25f);
    EXPECT_EQ(a.transform().localScale().x, 1.f);  // the delay again
    // 1.5 s since Play: 0.5 s of delay and the full 1 s of motion, so the scale reaches 3.
    run(1.25f);
    EXPECT_EQ(a.transform().localScale().x, 3.f);
    EXPECT_TRUE(a.currentTween().active());  // kept after completing: Play works again
    a.Play();
    // 0.25 s of motion after the delay: 1 + 0.25 * 2 = 1.5.
    run(0.75f);
    EXPECT_NEAR(a.transform().localScale().x, 1.5f, 1e-3f);
}

TEST_F(AnimateGameObjectTest, ScaleLoopsAndRotation) {
    AnimateGameObject& s = make();
    s.typeAnimation = AnimateGameObject::TypeAnimation::Scale;
    s.repeat = true;
    // Two yoyo loops are one trip out and one back, so after 2 s the scale is 1 again. The
    // finished repeating tween is gone, unlike the single run in the test above, which is kept for
    // another Play.
    s.loops = 2;
    s.loopType = LoopType::Yoyo;
    run(1.f);
    EXPECT_NEAR(s.transform().localScale().y, 1.5f, 1e-5f);
    run(1.f);
    EXPECT_EQ(s.transform().localScale(), Vec3(1.f));
    EXPECT_FALSE(s.currentTween().active());

    // The base angle is the local position's z; inverted turns the other way.
    AnimateGameObject& r = make({0, 0, 10});
    r.typeAnimation = AnimateGameObject::TypeAnimation::Rotation;
    r.rotationRange = 90.f;
    r.invertedInit = true;
    r.rotateMode = engine::RotateMode::FastBeyond360;
    run(1.f);
    // 10 - 90 = -80, reported as a negative angle and not wrapped to 280.
    EXPECT_NEAR(r.transform().eulerAngles().z, -80.f, 1e-3f);
}

TEST_F(AnimateGameObjectTest, RegisteredWithEveryFieldAndOperation) {
    auto& registry = engine::TypeRegistry::global();
    registerAnimateGameObject(registry);
    const engine::TypeInfo* info = registry.find("AnimateGameObject");
    // An assertion that stops the test, because info is dereferenced on the lines that follow.
    ASSERT_NE(info, nullptr);
    for (const char* f : {"typeAnimation", "ease", "duration", "delay", "repeat", "playInit", "infinite", "loops",
                          "localAnimation", "loopType", "invertedInit", "transitionRange", "transitionOrientation",
                          "scale", "rotationRange", "rotateMode", "tweener"})
        EXPECT_NE(info->findField(f), nullptr) << f;
    EXPECT_NE(info->findOperation("Play"), nullptr);
    EXPECT_NE(info->findOperation("Pause"), nullptr);

    AnimateGameObject& a = make();
    // Enum fields are set by the name of their value, as text, and must arrive as the matching
    // enum member.
    info->findField("ease")->set(a, "OutBack", nullptr);
    info->findField("typeAnimation")->set(a, "Scale", nullptr);
    info->findField("loopType")->set(a, "Incremental", nullptr);
    EXPECT_EQ(a.ease, Ease::OutBack);
    EXPECT_EQ(a.typeAnimation, AnimateGameObject::TypeAnimation::Scale);
    EXPECT_EQ(a.loopType, LoopType::Incremental);
    // No frame has run since make(), so there is no tween and the field reads as null; once
    // running it reads as an object with the id and playing state.
    EXPECT_TRUE(info->findField("tweener")->get(a).is_null());
    run(0.1f);
    const engine::Json state = info->findField("tweener")->get(a);
    EXPECT_EQ(state["id"], "general_deco");
    EXPECT_EQ(state["playing"], true);
    // tweener can only be read: writing to it must raise a FieldError.
    EXPECT_THROW(info->findField("tweener")->set(a, 3, nullptr), engine::FieldError);
}
