// Tweens driven by the real frame loop (1/60 s frames): timing, loops, delays, callbacks,
// killing, lifetimes, time scale, rotation modes and jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_service.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

constexpr float kEps = 1e-4f;

class TweenTest : public testing_support::EngineFixture {
protected:
    Transform& make(const char* name = "o", Vec3 at = {0, 0, 0}) {
        GameObject* g = world().createObject(name);
        g->transform().setPosition(at);
        return g->transform();
    }
    /// Frames for `seconds` at 1/60 s.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
};

/// A component whose callbacks must stop once it is destroyed.
class Listener : public Behaviour {
public:
    int calls = 0;
    void hit() { ++calls; }
};

void expectVec(Vec3 actual, Vec3 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

}  // namespace

TEST_F(TweenTest, MovesOverItsDurationWithTheDefaultEaseAndLandsExactly) {
    Transform& t = make("o", {1, 2, 3});
    int completes = 0;
    Tween tw = tween::moveX(t, 11.f, 1.f).onComplete([&] { ++completes; });
    run(0.5f);
    EXPECT_NEAR(t.position().x, 1 + 10 * 0.75f, kEps);  // OutQuad at the half
    EXPECT_FLOAT_EQ(t.position().y, 2.f);              // the other axes stay
    run(0.5f);
    EXPECT_EQ(t.position().x, 11.f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw.active());  // auto-killed; the handle reads as no tween
    run(0.5f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, EveryKindOfTransformTweenReachesItsValue) {
    Transform& parent = make("parent", {10, 0, 0});
    Transform& t = make("child");
    t.setParent(&parent, false);
    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<Vec3()> read;
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        {"move", [&] { tween::move(t, {1, 2, 3}, 0.25f); }, [&] { return t.position(); }, {1, 2, 3}},
        {"localMove", [&] { tween::localMove(t, {1, 2, 3}, 0.25f); }, [&] { return t.localPosition(); }, {1, 2, 3}},
        {"localMoveY", [&] { tween::localMoveY(t, 5, 0.25f); }, [&] { return t.localPosition(); }, {1, 5, 3}},
        {"moveZ", [&] { tween::moveZ(t, -1, 0.25f); }, [&] { return t.position(); }, {11, 5, -1}},
        {"scale uniform", [&] { tween::scale(t, 2.f, 0.25f); }, [&] { return t.localScale(); }, {2, 2, 2}},
        {"scaleY", [&] { tween::scaleY(t, 0.5f, 0.25f); }, [&] { return t.localScale(); }, {2, 0.5f, 2}},
        {"scale vector", [&] { tween::scale(t, Vec3{1, 2, 3}, 0.25f); }, [&] { return t.localScale(); }, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        c.start();
        run(0.25f);
        expectVec(c.read(), c.expected, c.name);
    }
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> atEachHalfSecond;  // x after 0.5 s, 1 s, 1.5 s ... (linear 0 -> 1 in 1 s)
        float final;
    };
    const Case cases[] = {
        {LoopType::Restart, 2, {0.5f, 0.f, 0.5f, 1.f}, 1.f},  // at 1 s the second loop begins
        {LoopType::Yoyo, 2, {0.5f, 1.f, 0.5f, 0.f}, 0.f},
        {LoopType::Yoyo, 3, {0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f}, 1.f},
        {LoopType::Incremental, 3, {0.5f, 1.f, 1.5f, 2.f, 2.5f, 3.f}, 3.f},
    };
    for (const auto& c : cases) {
        Transform& t = make();
        int steps = 0, completes = 0;
        tween::moveX(t, 1.f, 1.f)
            .setEase(Ease::Linear)
            .setLoops(c.loops, c.type)
            .onStepComplete([&] { ++steps; })
            .onComplete([&] { ++completes; });
        for (std::size_t i = 0; i < c.atEachHalfSecond.size(); ++i) {
            run(0.5f);
            EXPECT_NEAR(t.position().x, c.atEachHalfSecond[i], 1e-3f)
                << static_cast<int>(c.type) << " loops " << c.loops << " step " << i;
        }
        run(1.f);
        EXPECT_NEAR(t.position().x, c.final, kEps);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, InfiniteLoopsNeverComplete) {
    Transform& t = make();
    int completes = 0, steps = 0;
    Tween tw = tween::moveY(t, 1.f, 0.25f).setLoops(-1, LoopType::Yoyo).onStepComplete([&] { ++steps; });
    tw.onComplete([&] { ++completes; });
    run(2.f);
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(completes, 0);
    tw.complete();  // no effect on infinite loops
    EXPECT_TRUE(tw.isPlaying());
}

TEST_F(TweenTest, DelayIsWaitedOnceBeforeTheFirstLoopAndAgainOnRestart) {
    Transform& t = make();
    int starts = 0;
    Tween tw = tween::moveX(t, 1.f, 0.5f)
                   .setEase(Ease::Linear)
                   .setDelay(0.5f)
                   .setLoops(2, LoopType::Restart)
                   .setAutoKill(false)
                   .onStart([&] { ++starts; });
    run(0.25f);
    EXPECT_EQ(t.position().x, 0.f);
    EXPECT_EQ(starts, 0);
    run(0.5f);  // 0.25 s into loop 1
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);
    run(0.5f);  // 0.25 s into loop 2: no second delay
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);
    run(0.25f);
    EXPECT_TRUE(tw.isComplete());
    EXPECT_EQ(starts, 1);

    tw.restart();
    EXPECT_EQ(t.position().x, 0.f);  // back to the start at once
    run(0.25f);
    EXPECT_EQ(t.position().x, 0.f);  // waiting the delay again
    run(0.5f);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);

    tw.restart(false);
    run(0.25f);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, PauseAndPlay) {
    Transform& t = make();
    Tween tw = tween::moveX(t, 1.f, 1.f).setEase(Ease::Linear);
    run(0.25f);
    tw.pause();
    run(1.f);
    EXPECT_NEAR(t.position().x, 0.25f, 1e-3f);
    EXPECT_FALSE(tw.isPlaying());
    tw.play();
    run(0.25f);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, KeepsRunningWhileItsObjectIsInactive) {
    Transform& t = make();
    tween::moveX(t, 2.f, 0.5f);
    t.gameObject().setActive(false);
    run(0.5f);
    EXPECT_EQ(t.position().x, 2.f);
}

TEST_F(TweenTest, GameTimeStopsAtTimeScaleZeroRealTimeGoesOn) {
    Transform& game = make("game");
    Transform& real = make("real");
    tween::moveX(game, 1.f, 0.5f).setEase(Ease::Linear);
    tween::moveX(real, 1.f, 0.5f).setEase(Ease::Linear).setRealTime();
    world().time().setTimeScale(0.f);
    run(0.25f);
    EXPECT_EQ(game.position().x, 0.f);
    EXPECT_NEAR(real.position().x, 0.5f, 1e-3f);
    world().time().setTimeScale(1.f);
    run(0.25f);
    EXPECT_NEAR(game.position().x, 0.5f, 1e-3f);
    EXPECT_EQ(real.position().x, 1.f);
}

TEST_F(TweenTest, KillingInsideCallbacksIsSafe) {
    Transform& a = make("a");
    Transform& b = make("b");
    Transform& c = make("c");
    int bKills = 0, aUpdates = 0;
    Tween tb = tween::moveX(b, 5.f, 1.f).onKill([&] { ++bKills; });
    // a kills itself from its own update, after killing b and everything on c.
    Tween ta = tween::moveX(a, 5.f, 1.f).onUpdate([&] {
        ++aUpdates;
        tb.kill();
        tween::kill(&c);
        tween::killById("nothing");
        ta.kill();
        ta.kill();  // twice is harmless
    });
    tween::moveX(c, 5.f, 1.f);
    tween::moveY(c, 5.f, 1.f);
    run(0.5f);
    EXPECT_EQ(aUpdates, 1);
    EXPECT_EQ(bKills, 1);
    // b ran before a's update in that frame or not at all: either way it stopped early.
    EXPECT_LT(b.position().x, 0.5f);
    EXPECT_LT(c.position().x, 0.5f);
    EXPECT_EQ(tween::activeCount(), 0);

    // restart() from inside its own onComplete, and killAll from another's onStepComplete.
    Transform& d = make("d");
    int dCompletes = 0;
    Tween td = tween::moveX(d, 1.f, 0.25f).setAutoKill(false);
    td.onComplete([&] {
        ++dCompletes;
        td.restart();
    });
    tween::moveY(d, 1.f, 0.4f).onStepComplete([] { tween::killAll(); });
    run(1.f);
    EXPECT_EQ(dCompletes, 1);  // restarted at 0.25 s, killed at 0.4 s
    EXPECT_GT(d.position().x, 0.f);
    EXPECT_LT(d.position().x, 1.f);
    EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, KillsEveryTweenOfATarget) {
    Transform& t = make("t");
    Transform& other = make("other");
    auto* sprite = t.gameObject().addComponent<Listener>();
    float alpha = 1;
    tween::moveX(t, 1.f, 1.f);
    tween::scale(t, 2.f, 1.f);
    tween::to(sprite, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.f, 1.f);
    tween::moveX(other, 1.f, 1.f);

    EXPECT_TRUE(tween::isTweening(&t));
    EXPECT_EQ(tween::kill(&t), 2);  // the transform's two, not the component's
    EXPECT_FALSE(tween::isTweening(&t));
    EXPECT_TRUE(tween::isTweening(sprite));

    tween::scale(t, 2.f, 1.f);
    EXPECT_EQ(tween::kill(&t.gameObject(), true), 2);  // the object: its components' tweens too
    EXPECT_EQ(t.localScale(), Vec3(2.f));             // completed before being killed
    EXPECT_EQ(alpha, 0.f);
    EXPECT_TRUE(tween::isTweening(&other));
}

TEST_F(TweenTest, ByIdStringOrInteger) {
    Transform& t = make();
    tween::moveX(t, 1.f, 1.f).setId("slide");
    tween::moveY(t, 1.f, 1.f).setId(7);
    tween::moveZ(t, 1.f, 1.f).setId("slide");
    EXPECT_EQ(tween::pauseById("slide"), 2);
    run(0.5f);
    EXPECT_EQ(t.position().x, 0.f);
    EXPECT_GT(t.position().y, 0.f);
    EXPECT_EQ(tween::playById("slide"), 2);
    EXPECT_EQ(tween::killById(7), 1);
    EXPECT_EQ(tween::completeById("slide"), 2);
    expectVec(t.position(), {1, t.position().y, 1});
    EXPECT_EQ(tween::killById(TweenId()), 0);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensQuietly) {
    Transform& t = make();
    int calls = 0;
    Tween tw = tween::moveX(t, 1.f, 1.f).onUpdate([&] { ++calls; }).onComplete([&] { ++calls; });
    tw.onKill([&] { ++calls; });
    run(0.1f);
    const int before = calls;
    world().destroy(&t.gameObject());
    run(1.5f);
    EXPECT_LE(calls, before + 1);  // at most the update of the frame of the destroy call
    EXPECT_FALSE(tw.active());
    tw.complete();  // safe on a dead handle
    tw.restart();
    EXPECT_EQ(tween::activeCount(), 0);

    // Among many running tweens (a step looks ahead at the targets to come), a freed target is
    // never read and the others go on.
    std::vector<Transform*> many;
    for (int i = 0; i < 64; ++i) {
        many.push_back(&make("m"));
        tween::moveX(*many.back(), 10.f, 1.f).setEase(Ease::Linear);
    }
    run(0.1f);
    world().destroy(&many[40]->gameObject());
    run(0.5f);
    EXPECT_EQ(tween::activeCount(), 63);
    EXPECT_NEAR(many[41]->position().x, 6.f, 0.1f);
}

// A step skips looking at targets while no object has died since it last saw them all alive;
// these are the deaths that must still be noticed.
TEST_F(TweenTest, ATargetDeadBeforeItsTweenOrFreedInsideAStepIsLeftAlone) {
    // Dead (but kept in memory here) before the tween is made, after steps have seen the death.
    Transform& gone = make("gone", {1, 0, 0});
    auto keepObject = gone.gameObject().shared_from_this();
    auto keepTransform = gone.shared_from_this();
    world().destroy(&gone.gameObject());
    frames(2);
    Tween late = tween::moveX(gone, 5.f, 1.f).setEase(Ease::Linear);
    run(0.2f);
    EXPECT_EQ(gone.localPosition().x, 1.f);
    EXPECT_FALSE(late.active());

    // Freed by the setter of a tween stepped just before its own, in the same step.
    auto owner = std::make_shared<Listener>();
    int ownerSets = 0;
    float scratch = 0;
    tween::to(nullptr, [&] { return scratch; }, [&](float) { owner.reset(); }, 1.f, 1.f);
    Tween owned = tween::to(owner.get(), [&] { return scratch; }, [&](float) { ++ownerSets; }, 1.f, 1.f);
    run(0.2f);
    EXPECT_EQ(ownerSets, 0);
    EXPECT_FALSE(owned.active());
}

TEST_F(TweenTest, CallbacksOwnedByADestroyedComponentDoNothing) {
    Transform& t = make("moving");
    auto* listener = make("listener").gameObject().addComponent<Listener>();
    int updates = 0, delayed = 0;
    tween::moveX(t, 1.f, 0.5f)
        .onUpdate(listener, [&updates] { ++updates; })
        .onComplete(listener->bind(&Listener::hit));  // would touch freed memory (sanitizer runs)
    tween::delayedCall(0.25f, [&delayed] { ++delayed; }, listener);
    run(0.1f);
    EXPECT_EQ(listener->calls, 0);
    world().destroy(&listener->gameObject());
    frames(1);
    const int before = updates;
    run(1.f);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(t.position().x, 1.f);  // the tween itself went on: its target lives
}

TEST_F(TweenTest, FromRelativeAndSnapping) {
    Transform& t = make("o", {5, 0, 0});
    tween::moveX(t, 1.f, 1.f).from(-3.f).setEase(Ease::Linear);
    EXPECT_EQ(t.position().x, -3.f);  // jumps there at once
    run(0.5f);
    EXPECT_NEAR(t.position().x, -1.f, 1e-3f);
    run(0.5f);
    EXPECT_EQ(t.position().x, 1.f);

    tween::moveX(t, 4.f, 1.f).from();  // from 4 to where it is (1)
    EXPECT_EQ(t.position().x, 4.f);
    run(1.f);
    EXPECT_EQ(t.position().x, 1.f);

    tween::moveX(t, 2.f, 1.f).setRelative();  // 1 -> 3
    run(1.f);
    EXPECT_EQ(t.position().x, 3.f);

    tween::moveX(t, 4.f, 1.f).setEase(Ease::Linear).setSnapping();
    run(0.4f);
    EXPECT_EQ(t.position().x, 3.f);  // 3.4 rounds down
    run(0.2f);
    EXPECT_EQ(t.position().x, 4.f);

    LogCapture log;
    tween::moveX(t, 1.f, 1.f).from(Color::white());  // a colour does not fit a position
    EXPECT_TRUE(log.contains("from() value does not fit"));
}

TEST_F(TweenTest, ColourFadeValueAndDelayedCall) {
    Transform& owner = make();
    Color c{1, 0, 0, 1};
    tween::color(&owner, [&] { return c; }, [&](Color v) { c = v; }, Color{0, 0, 1, 0}, 0.5f).setEase(Ease::Linear);
    run(0.25f);
    EXPECT_NEAR(c.r, 0.5f, 1e-3f);
    EXPECT_NEAR(c.b, 0.5f, 1e-3f);
    run(0.25f);
    EXPECT_EQ(c, (Color{0, 0, 1, 0}));

    c = {0.2f, 0.4f, 0.6f, 0.f};
    tween::fade(&owner, [&] { return c; }, [&](Color v) { c = v; }, 1.f, 0.5f);
    c.r = 0.9f;  // changed meanwhile: the fade keeps it
    run(0.5f);
    EXPECT_EQ(c, (Color{0.9f, 0.4f, 0.6f, 1.f}));

    std::vector<float> seen;
    tween::value(10.f, 20.f, 0.5f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear);
    run(0.5f);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 20.f);

    int fired = 0;
    tween::delayedCall(0.5f, [&] { ++fired; });
    run(0.4f);
    EXPECT_EQ(fired, 0);
    run(0.2f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, RotationModes) {
    struct Case {
        const char* name;
        Vec3 startEuler;
        Vec3 end;
        RotateMode mode;
        float midZ;  // linear, at the half
        Vec3 endEuler;
    };
    const Case cases[] = {
        {"shortest way across 0", {0, 0, 350}, {0, 0, 10}, RotateMode::Fast, 360, {0, 0, 10}},
        {"shortest way backwards", {0, 0, 10}, {0, 0, 300}, RotateMode::Fast, -25, {0, 0, 300}},
        {"beyond 360: two turns", {0, 0, 0}, {0, 0, 720}, RotateMode::FastBeyond360, 360, {0, 0, 720}},
        {"beyond 360 takes the long way", {0, 0, 10}, {0, 0, 300}, RotateMode::FastBeyond360, 155, {0, 0, 300}},
    };
    for (const auto& c : cases) {
        Transform& t = make(c.name);
        t.setLocalEulerAngles(c.startEuler);
        tween::rotate(t, c.end, 1.f, c.mode).setEase(Ease::Linear);
        run(0.5f);
        EXPECT_NEAR(t.eulerAngles().z, c.midZ, 0.05f) << c.name;
        run(0.5f);
        expectVec(t.eulerAngles(), c.endEuler, c.name);
    }

    // Adding a turn: about the world's z or the object's own z once it faces sideways.
    auto turned = [&](RotateMode mode) {
        Transform& t = make("add");
        t.setLocalEulerAngles({0, 90, 0});
        tween::rotate(t, {0, 0, 90}, 0.25f, mode);
        run(0.25f);
        return t.rotation();
    };
    const Quat sideways = eulerToQuat({0, 90, 0});
    const Quat aboutZ = eulerToQuat({0, 0, 90});
    EXPECT_NEAR(std::abs(glm::dot(turned(RotateMode::WorldAxisAdd), aboutZ * sideways)), 1.f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(turned(RotateMode::LocalAxisAdd), sideways * aboutZ)), 1.f, 1e-4f);

    // World against local under a turned parent.
    Transform& parent = make("parent");
    parent.setLocalEulerAngles({0, 0, 90});
    Transform& child = make("child");
    child.setParent(&parent, false);
    tween::rotate(child, {0, 0, 180}, 0.25f);
    run(0.25f);
    EXPECT_NEAR(child.localEulerAngles().z, 90.f, 1e-3f);
    tween::localRotate(child, {0, 0, 45}, 0.25f);
    run(0.25f);
    EXPECT_NEAR(child.eulerAngles().z, 135.f, 1e-3f);
}

TEST_F(TweenTest, JumpArcsOverTheLine) {
    Transform& t = make("jumper", {0, 1, 0});
    tween::jump(t, {4, 1, 0}, 2.f, 2, 1.f).setEase(Ease::Linear);
    run(0.25f);  // top of the first arc
    expectVec(t.position(), {1, 3, 0});
    run(0.25f);  // between the arcs: on the line
    expectVec(t.position(), {2, 1, 0});
    run(0.1f);
    EXPECT_NEAR(t.position().y, 1 + 2 * 0.64f, kEps);  // 0.2 into the second arc: 4 * 0.2 * 0.8
    run(0.4f);
    EXPECT_EQ(t.position(), Vec3(4, 1, 0));

    // In the parent's space, with snapping.
    Transform& parent = make("parent", {100, 0, 0});
    parent.setLocalScale({2, 2, 2});
    Transform& child = make("child");
    child.setParent(&parent, false);
    tween::localJump(child, {3, 0, 0}, 1.f, 1, 0.5f, true).setEase(Ease::Linear);
    run(0.25f);
    expectVec(child.localPosition(), {2, 1, 0});  // 1.5 and 1 rounded
    run(0.25f);
    expectVec(child.position(), {106, 0, 0});
}

TEST_F(TweenTest, HandleIsSafeAfterTheEnd) {
    Tween none;
    EXPECT_FALSE(none.active());
    none.setEase(Ease::InBack).setDelay(1).setLoops(3).onComplete([] {}).kill();
    EXPECT_EQ(none.duration(), 0.f);

    Transform& t = make();
    int kills = 0;
    Tween tw = tween::moveX(t, 1.f, 0.1f).onKill([&] { ++kills; });
    Tween copy = tw;
    tw.kill(true);
    EXPECT_EQ(t.position().x, 1.f);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(copy.active());
    copy.play();
    copy.setLoops(-1);
    run(0.5f);
    EXPECT_EQ(kills, 1);
}

// Tweens made from inside a running setter land in new blocks while that setter runs (it must
// not move), and killing every other one closes the rest up across block edges intact.
TEST_F(TweenTest, HundredsMadeFromInsideASetterAndHalfKilledKeepTheirTargets) {
    constexpr int kCount = 300;
    std::vector<float> values(kCount, 0.f);
    bool made = false;
    tween::to(
        nullptr, [] { return 0.f; },
        [&values, &made](float) {
            if (made) return;
            for (int i = 1; i < kCount; ++i) {
                tween::to(nullptr, [&values, i] { return values[i]; }, [&values, i](float x) { values[i] = x; },
                          static_cast<float>(i), 1.f)
                    .setEase(Ease::Linear)
                    .setId(i % 2);
            }
            made = true;  // the captures are read after the growth
            values[0] = 1.f;
        },
        1.f, 2.f);
    run(0.5f);
    EXPECT_EQ(tween::activeCount(), kCount);
    EXPECT_EQ(tween::killById(0), kCount / 2 - 1);
    run(1.f);
    EXPECT_EQ(values[0], 1.f);
    for (int i = 1; i < kCount; ++i) {
        if (i % 2) {
            EXPECT_EQ(values[i], static_cast<float>(i)) << i;
        } else {
            EXPECT_LT(values[i], static_cast<float>(i)) << i;
            EXPECT_GT(values[i], 0.f) << i;
        }
    }
}
