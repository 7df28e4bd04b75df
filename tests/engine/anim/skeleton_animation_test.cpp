// The skeleton component in the frame loop: posing at the track's time, one-off and looping
// animations, constraints that keep what they wrote, and drawing with the skeleton's tint.
#include "engine/anim/skeleton_animation.hpp"

#include <gtest/gtest.h>

#include "engine/runtime/engine_types.hpp"

#include "engine/anim/animation_service.hpp"
#include "engine/anim/bone_follower.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/texture_cache.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::SkeletonAnimation;
using engine::Vec3;
using Done = engine::Callback<const std::string&>;

// arm one unit right of the root, tip one unit further. "wave" raises the arm to 1 and back over
// a second; "pop" (half a second, played once) raises it to 3.
const char* kRig = R"({
  "name": "stick",
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 1},
    {"name": "tip", "parent": "arm", "x": 1}
  ],
  "slots": [{"name": "tip", "bone": "tip", "attachment": "fx/dust", "color": "#FFFFFF"}],
  "animations": {
    "wave": {"length": 1, "bones": {"arm": {"translate": [
      {"time": 0, "y": 0}, {"time": 0.5, "y": 1}, {"time": 1, "y": 0}]}}},
    "pop": {"length": 0.5, "bones": {"arm": {"translate": [{"time": 0, "y": 0}, {"time": 0.5, "y": 3}]}}}
  }
})";

// The rig is parsed on the first call and shared by every later one in the process. A parse
// failure is not reported here, so the first test asserts that the pointer is set.
std::shared_ptr<const engine::RigData> stickRig() {
    static const auto rig = engine::parseRig(kRig, "stick.json").rig;
    return rig;
}

// With the object at x 10 and doubled in size, the setup pose puts the root at (10, 0), the arm at
// (12, 0) and the tip at (14, 0). The expected positions in the tests below start from these.
class SkeletonTest : public testing_support::EngineFixture {
protected:
    SkeletonTest() {
        engine::GameObject* g = world().createObject("Stick");
        g->transform().setPosition({10, 0, 0});
        g->transform().setLocalScale({2, 2, 1});
        skeleton = g->addComponent<SkeletonAnimation>();
        skeleton->setRigData(stickRig());
    }
    // The component belongs to its object in the world; the fixture only points at it.
    SkeletonAnimation* skeleton = nullptr;
};

// Compares x and y only, since the rig lies in a plane; z is left unchecked.
void expectAt(Vec3 got, float x, float y, const std::string& what) {
    EXPECT_NEAR(got.x, x, 1e-3f) << what;
    EXPECT_NEAR(got.y, y, 1e-3f) << what;
}

TEST_F(SkeletonTest, PosesTheAnimationAtItsTrackTimeEachFrame) {
    ASSERT_NE(stickRig(), nullptr);
    skeleton->setAnimation(0, "wave", true);
    // The object doubles the rig and sits at x 10: the arm's origin is at (12, 2 * y).
    struct Case {
        int frames;  // frames run so far (1/60 s each)
        float armY;
    };
    // Frame counts are totals since the start, so each round runs only the difference. 15 frames
    // are 0.25 s, halfway up to the key at 0.5 s. 75 frames are 1.25 s, which wraps to that same
    // point.
    const Case cases[] = {{15, 0.5f}, {30, 1.f}, {45, 0.5f}, {60, 0.f}, {75, 0.5f}};
    int ran = 0;
    for (const Case& c : cases) {
        frames(c.frames - ran);
        ran = c.frames;
        const std::string what = "after " + std::to_string(c.frames) + " frames";
        expectAt(skeleton->boneWorldPosition("arm"), 12.f, 2.f * c.armY, what);
        expectAt(skeleton->boneWorldPosition("tip"), 14.f, 2.f * c.armY, what + " (tip rides on the arm)");
    }
}

TEST_F(SkeletonTest, AnimationLengthsComeFromTheRig) {
    EXPECT_FLOAT_EQ(skeleton->animationLength("wave"), 1.f);
    EXPECT_FLOAT_EQ(skeleton->animationLength("pop"), 0.5f);
    // An unknown name reads as length 0, so hasAnimation() is what tells it from a real animation
    // that lasts no time.
    EXPECT_FLOAT_EQ(skeleton->animationLength("nope"), 0.f);
    EXPECT_FALSE(skeleton->hasAnimation("nope"));
}

TEST_F(SkeletonTest, OneOffHoldsItsLastPoseAndCompletesOnceLoopsCompleteEachTime) {
    struct Case {
        const char* name;
        bool loop;
        int frames;
        int completes;
        float armY;
    };
    // 150 frames are 2.5 s: the wave passes its end at 1 s and 2 s, then stands at its peak of 1.
    // The one-off passes its end once and must stay silent for the remaining second and a half.
    const Case cases[] = {
        {"pop", false, 120, 1, 3.f},  // two seconds of a half-second one-off
        {"wave", true, 150, 2, 1.f},  // two and a half loops
    };
    for (const Case& c : cases) {
        int completes = 0;
        std::string told;
        // The handler below refers to this round's local variables, so the one from the round
        // before has to go before more frames run.
        skeleton->onComplete.clear();
        skeleton->onComplete.add(Done([&](const std::string& n) {
            ++completes;
            told = n;
        }));
        skeleton->setAnimation(0, c.name, c.loop);
        frames(c.frames);
        EXPECT_EQ(completes, c.completes) << c.name;
        EXPECT_EQ(told, c.name);
        EXPECT_EQ(skeleton->isComplete(), !c.loop) << c.name;
        expectAt(skeleton->boneWorldPosition("arm"), 12.f, 2.f * c.armY, c.name);
    }
}

TEST_F(SkeletonTest, SettingAnAnimationReplacesTheOneThatPlaysEvenFromItsOwnCompletion) {
    skeleton->setAnimation(0, "pop", false);
    int completes = 0;
    // Chaining from the completion, as reactions hand back to the mood.
    skeleton->onComplete.add(Done([&](const std::string&) {
        ++completes;
        skeleton->setAnimation(0, "wave", true);
    }));
    // Stepping one frame at a time stops on the very frame of the completion, so the 15 frames run
    // later are counted from the wave's start. The limit of 40 leaves room over the 30 that half a
    // second needs and ends the loop if nothing completes.
    for (int i = 0; i < 40 && completes == 0; ++i) frames(1);  // "pop" ends at 0.5 s
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(skeleton->currentAnimation(), "wave");
    EXPECT_FALSE(skeleton->isComplete());
    frames(15);
    // Still one: "pop" is not announced again, and the wave is only a quarter of the way to its
    // own first completion.
    EXPECT_EQ(completes, 1);
    // The track has to restart from zero when it is set inside the callback. Time left over from
    // "pop" would show up here.
    EXPECT_NEAR(skeleton->trackTime(), 15.f / 60.f, 1e-4f);
    expectAt(skeleton->boneWorldPosition("arm"), 12.f, 1.f, "a quarter into the wave");
}

// Follows one constraint through its life: running after each pose, skipped while its owner is
// inactive, dropped once the owner is destroyed. The bone it wrote stays held through all of this
// until releaseBone() is called.
TEST_F(SkeletonTest, ConstraintRunsAfterThePoseAndItsBoneKeepsMovingFurther) {
    skeleton->setAnimation(0, "wave", true);
    std::vector<float> armSeen;
    // The owner only ties the constraint to an object's state and lifetime. It sits on an object
    // of its own, so it can be switched off without touching the skeleton.
    auto* owner = world().createObject("Eyes")->addComponent<engine::Behaviour>();
    skeleton->addConstraint(
        [&](SkeletonAnimation& s) {
            armSeen.push_back(s.boneWorldPosition("arm").y);
            // The bone is read and written back in world space. Each 0.1 is 0.05 in the doubled
            // object's local units, so thirty nudges take the tip's local x from 1 to 2.5, which
            // is 12 + 2 * 2.5 = 17 in the world.
            s.setBoneWorldPosition("tip", s.boneWorldPosition("tip") + Vec3(0.1f, 0, 0));
        },
        owner);
    frames(30);
    ASSERT_EQ(armSeen.size(), 30u);
    EXPECT_NEAR(armSeen.back(), 2.f, 1e-3f) << "the constraint sees this frame's pose";
    // Thirty nudges of 0.1, none undone by the animation; the tip still rides on the arm.
    expectAt(skeleton->boneWorldPosition("tip"), 17.f, 2.f, "tip after 30 frames");

    owner->gameObject().setActive(false);
    frames(10);
    EXPECT_EQ(armSeen.size(), 30u) << "an inactive owner's constraint is skipped";
    // The wave plays on for these ten frames, so the expected height is read from the arm. Only
    // the tip's offset from the arm is held, not its place in the world.
    expectAt(skeleton->boneWorldPosition("tip"), 17.f, skeleton->boneWorldPosition("arm").y, "held while skipped");

    world().destroy(&owner->gameObject());
    // The constraint count is read only after another frame has run with the owner gone.
    frames(1);
    EXPECT_EQ(skeleton->constraintCount(), 0u) << "dropped with its owner";

    // Dropping the constraint does not free the bone. It needs its own release and then a frame,
    // so that the pose can write it again.
    skeleton->releaseBone("tip");
    frames(1);
    EXPECT_NEAR(skeleton->boneWorldPosition("tip").x, 14.f, 1e-3f) << "released: back to the animation";
}

TEST_F(SkeletonTest, ConstraintCanRemoveItselfAndLocalWritesAreHeld) {
    int calls = 0;
    // Declared ahead of the call because the lambda captures it by reference. The value is filled
    // in when addConstraint() returns, before any frame runs the lambda.
    int id = 0;
    id = skeleton->addConstraint([&](SkeletonAnimation& s) {
        ++calls;
        engine::RigTransform t = s.boneLocal("arm");
        t.rotation = 90.f;
        s.setBoneLocal("arm", t);
        // This removes an entry while the constraints are being run, which the skeleton has to
        // cope with.
        s.removeConstraint(id);
    });
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(skeleton->constraintCount(), 0u);
    // The arm turned up once and stays so: the tip is above it, doubled by the object.
    expectAt(skeleton->boneWorldPosition("tip"), 12.f, 2.f, "tip above the turned arm");
    EXPECT_NEAR(skeleton->boneWorldRotation("tip"), 90.f, 1e-3f);
}

// Three calls name the missing bone: two reads and one write. They share a single log line, so
// code that asks every frame does not flood the log.
TEST_F(SkeletonTest, UnknownBonesAreReportedOnceAndReadAsTheObject) {
    engine::LogCapture log;
    expectAt(skeleton->boneWorldPosition("tail"), 10.f, 0.f, "unknown bone");
    skeleton->setBoneWorldPosition("tail", {1, 1, 0});
    (void)skeleton->boneWorldPosition("tail");
    int lines = 0;
    // Each comparison adds 0 or 1. The quotes are part of the search, so only lines that name the
    // bone in quotes are counted.
    for (const auto& l : log.lines()) lines += l.find("\"tail\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(SkeletonTest, CopyKeepsTrackAndPoseButNotConstraints) {
    skeleton->setAnimation(0, "wave", true);
    int calls = 0;
    skeleton->addConstraint([&](SkeletonAnimation&) { ++calls; });
    frames(15);
    // Copied in mid-wave at 0.25 s, so the track time must come along for both to reach the peak
    // together 15 frames later.
    engine::GameObject* copy = world().instantiate(skeleton->gameObject());
    auto* c = copy->getComponent<SkeletonAnimation>();
    EXPECT_EQ(c->currentAnimation(), "wave");
    EXPECT_FLOAT_EQ(c->trackTime(), skeleton->trackTime());
    EXPECT_EQ(c->constraintCount(), 0u) << "a constraint belongs to the code that added it";
    frames(15);
    // 15 calls before the copy and 15 after, all from the original. A copied constraint would have
    // made it 45.
    EXPECT_EQ(calls, 30);
    expectAt(c->boneWorldPosition("arm"), 12.f, 2.f, "the copy plays on by itself");
}

TEST_F(SkeletonTest, FollowerSitsOnItsBoneBeforeLaterConstraintsRun) {
    skeleton->setAnimation(0, "wave", true);
    engine::GameObject* hat = world().createObject("Hat", &skeleton->transform());
    // The object is switched off while the component is set up, so the bone name is in place
    // before the follower becomes active and looks for its skeleton.
    hat->setActive(false);
    auto* follower = hat->addComponent<engine::BoneFollower>();
    follower->bone = "tip";
    hat->setActive(true);  // finds the skeleton among its parents
    float seen = -1;
    // Added after the follower has registered its own constraint. They run in the order they were
    // added, so this one sees the hat already moved in the same frame.
    skeleton->addConstraint([&](SkeletonAnimation&) { seen = hat->transform().position().y; });
    frames(30);
    expectAt(hat->transform().position(), 14.f, 2.f, "on the tip");
    EXPECT_NEAR(seen, 2.f, 1e-3f) << "a constraint added later reads the follower's new place";

    // Starts from the arm's current local transform, so the height the wave gave it is kept.
    // Setting it holds the arm, and the next frame cannot move it on.
    engine::RigTransform turned = skeleton->boneLocal("arm");
    turned.rotation = 90.f;
    skeleton->setBoneLocal("arm", turned);
    // Half a turn about y mirrors x around the object's 10: the arm goes from 12 to 8. The tip,
    // now straight above it, shares that x and is one doubled unit higher.
    skeleton->transform().setLocalEulerAngles({0, 180, 0});  // the pet facing the other way
    frames(1);
    expectAt(hat->transform().position(), 8.f, 2.f * (skeleton->boneLocal("arm").position.y + 1.f), "mirrored");
    // The bone's 90 degrees bring the hat's x axis to point upwards, and the half turn about y
    // leaves that height unchanged.
    const engine::Vec3 up = hat->transform().right();
    EXPECT_NEAR(up.y, 1.f, 1e-3f) << "turned with the bone";

    hat->setActive(false);
    // The one that remains is the constraint this test added itself.
    EXPECT_EQ(skeleton->constraintCount(), 1u) << "an inactive follower lets go";
}

// Through the renderer: the slot's sprite is drawn at the tip, tinted by skeleton × slot colour.
TEST_F(SkeletonTest, DrawsEachSlotTintedAndBoundsCoverIt) {
    engine::Screen::of(world()).setSize(200, 200);
    auto* cam = world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({14, 0, -10});
    auto* camera = cam->addComponent<engine::Camera>();
    camera->orthographicSize = 1.f;  // 100 pixels per unit, the tip at the centre
    camera->backgroundColor = engine::Color::black();
    auto& render = engine::RenderService::of(world());
    const engine::SpriteFrame* dust = render.textures().findSprite("fx/dust");
    ASSERT_NE(dust, nullptr) << "the cooked atlas has fx/dust";

    frames(1);
    const engine::Bounds b = skeleton->bounds();
    // The box is centred on the picture and not on the bone. A pivot off the middle shifts it by
    // that share of the sprite's size, doubled by the object's scale.
    EXPECT_NEAR(b.center.x, 14.f + 2.f * (0.5f - dust->pivot.x) * dust->size.x, 1e-3f);
    EXPECT_NEAR(b.size().x, 2.f * dust->size.x, 1e-3f);
    EXPECT_NEAR(b.size().y, 2.f * dust->size.y, 1e-3f);

    const engine::Rgba8 plain = render.capture().atScreen(100, 100);
    // Halving the red only proves something when there is enough red to start with, so a dark
    // pixel stops the test here.
    ASSERT_GT(plain.r, 100) << "the dust puff covers the centre";
    // Only red is reduced; green stays at full strength and serves as the control. The margin of 2
    // allows for rounding to 8-bit colour.
    skeleton->color = engine::Color(0.5f, 1, 1, 1);
    frames(1);
    const engine::Rgba8 tinted = render.capture().atScreen(100, 100);
    EXPECT_NEAR(tinted.r, plain.r / 2, 2);
    EXPECT_NEAR(tinted.g, plain.g, 2);
    skeleton->color = engine::Color(1, 1, 1, 0);
    frames(1);
    EXPECT_EQ(render.capture().atScreen(100, 100), (engine::Rgba8{0, 0, 0, 255})) << "alpha 0 hides it";
}

TEST(SkeletonRegistry, DrawnThingsShareSortingFieldsAndStateIsReadable) {
    engine::registerEngineTypes();  // CTest runs each test in a process of its own
    const engine::TypeInfo* t = engine::TypeRegistry::global().find("SkeletonAnimation");
    ASSERT_NE(t, nullptr);
    // The fields are looked up by their text names, so a renamed or unregistered one fails here
    // and not at compile time.
    for (const char* f : {"sortingLayerName", "sortingOrder", "rig", "color", "animation", "trackTime"})
        EXPECT_NE(t->findField(f), nullptr) << f;
}

}  // namespace
