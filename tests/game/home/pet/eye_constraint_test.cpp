// The pet's eyes: the pupils follow a target within a radius of their rest places, no faster
// than their speed, riding along with the head; they keep looking where they last looked.
#include <gtest/gtest.h>

#include "engine/anim/bone_follower.hpp"
#include "engine/anim/rig_data.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "game/game_types.hpp"
#include "game/home/pet/fixed_skeleton_utility_eye_constraint.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

// A head at (0, 2) with two eyes; "look" keys the left pupil down by 0.1 (as "hungry" does).
const char* kFace = R"({
  "name": "face",
  "bones": [
    {"name": "root"},
    {"name": "head", "parent": "root", "y": 2},
    {"name": "eye_l", "parent": "head", "x": -0.5},
    {"name": "eye_r", "parent": "head", "x": 0.5},
    {"name": "pupil_l", "parent": "eye_l"},
    {"name": "pupil_r", "parent": "eye_r"}
  ],
  "slots": [],
  "animations": {
    "rest": {"length": 1, "bones": {"head": {"translate": [{"time": 0, "y": 0}]}}},
    "look": {"length": 1, "bones": {"pupil_l": {"translate": [{"time": 0, "y": -0.1}]}}},
    "nod": {"length": 2, "bones": {"head": {"translate": [{"time": 0, "y": 0}, {"time": 1, "y": 1}, {"time": 2, "y": 0}]}}}
  }
})";

class EyeConstraintTest : public testing_support::EngineFixture {
protected:
    EyeConstraintTest() { game::registerGameTypes(); }

    void build(const char* startAnimation = "rest") {
        static const auto rig = parseRig(kFace, "face.json").rig;
        GameObject* body = world().createObject("Body");
        skeleton = body->addComponent<SkeletonAnimation>();
        skeleton->setRigData(rig);
        skeleton->setAnimation(0, startAnimation, true);
        GameObject* eyes = world().createObject("Eyes", &body->transform());
        eyes->setActive(false);
        eyes->addComponent<BoneFollower>()->bone = "head";
        eye = eyes->addComponent<FixedSkeletonUtilityEyeConstraint>();
        eye->eyes = {"pupil_l", "pupil_r"};
        eye->radius = 0.12f;
        targetObject = world().createObject("Target");
        eye->target = &targetObject->transform();
        eyes->setActive(true);
    }
    void aimAt(Vec3 p) { targetObject->transform().setPosition(p); }
    /// The left pupil's offset from its rest place (the left eye's origin).
    Vec2 offset() {
        const Vec3 now = skeleton->boneWorldPosition("pupil_l");
        const Vec3 rest = skeleton->boneWorldPosition("eye_l");
        return {now.x - rest.x, now.y - rest.y};
    }

    SkeletonAnimation* skeleton = nullptr;
    FixedSkeletonUtilityEyeConstraint* eye = nullptr;
    GameObject* targetObject = nullptr;
};

}  // namespace

TEST_F(EyeConstraintTest, RestPlacesAreTheSetupPoseAroundTheirCentre) {
    build("look");  // an animation that keys a pupil must not shift its rest place
    frames(1);
    ASSERT_EQ(eye->origins.size(), 2u);
    EXPECT_NEAR(eye->origins[0].x, -0.5f, 1e-5);
    EXPECT_NEAR(eye->origins[0].y, 0.f, 1e-5);
    EXPECT_NEAR(eye->origins[1].x, 0.5f, 1e-5);
    EXPECT_NEAR(eye->centerPoint.x, 0.f, 1e-5);
    EXPECT_NEAR(eye->centerPoint.y, 0.f, 1e-5);
}

TEST_F(EyeConstraintTest, FarTargetsMoveTheEyesTheWholeRadiusNearOnesProportionallyLess) {
    struct Case {
        Vec3 target;
        Vec2 expected;
    } cases[] = {
        {{10, 2, 0}, {0.12f, 0}},        // far right: the whole radius
        {{0, -8, 0}, {0, -0.12f}},       // far below
        {{0, 2.5f, 0}, {0, 0.06f}},      // half a unit above the eyes' centre: half the radius
        {{0, 2, 0}, {0, 0}},             // at the centre: the rest place
        {{3, 6, -5}, {0.072f, 0.096f}},  // depth along the view does not shorten the look
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.x * 100 + c.target.y);
        aimAt(c.target);
        frames(10);
        EXPECT_NEAR(offset().x, c.expected.x, 1e-4);
        EXPECT_NEAR(offset().y, c.expected.y, 1e-4);
    }
}

TEST_F(EyeConstraintTest, EyesMoveNoFasterThanTheirSpeedAndKeepTheLastLookWithoutATarget) {
    build();
    eye->radius = 1.f;
    eye->speed = 3.f;  // 0.05 a frame at 60 frames a second
    aimAt({10, 2, 0});
    frames(1);
    EXPECT_NEAR(offset().x, 0.05f, 1e-4);
    frames(1);
    EXPECT_NEAR(offset().x, 0.10f, 1e-4);
    frames(30);
    EXPECT_NEAR(offset().x, 1.f, 1e-4);

    eye->target = nullptr;
    aimAt({-10, 2, 0});  // no longer followed
    frames(10);
    EXPECT_NEAR(offset().x, 1.f, 1e-4);
    EXPECT_NEAR(eye->targetPosition.x, 10.f, 1e-4);
}

TEST_F(EyeConstraintTest, EyesRideAlongWithTheHeadAndLetGoWhenInactive) {
    build("nod");
    aimAt({10, 3, 0});
    frames(60);  // the head is at its highest, one unit up
    const Vec3 pupil = skeleton->boneWorldPosition("pupil_l");
    EXPECT_NEAR(pupil.y, 3.f, 0.02f);
    EXPECT_NEAR(offset().x, 0.12f, 0.01f);
    EXPECT_EQ(skeleton->constraintCount(), 2u);  // the head follower and the eyes
    eye->gameObject().setActive(false);
    EXPECT_EQ(skeleton->constraintCount(), 0u);
}
