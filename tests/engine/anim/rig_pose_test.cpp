/*
 * Parses small rigs from JSON text and checks the poses that a RigPose works out from them. load()
 * builds the shared rig data, apply() samples one animation at a given time, and the local, world
 * and slot getters are compared with values worked out by hand. A bone or slot can be taken over
 * by code through an override, which then holds through later apply() calls. After a release the
 * tests call apply() again before they read the bone or slot.
 */
#include "engine/anim/rig_pose.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// A bad rig is reported with a non-fatal EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller therefore still gets r.rig after a failure.
std::shared_ptr<const RigData> load(const std::string& json) {
    LogCapture log;
    RigLoadResult r = parseRig(json, "test.json");
    // front() on an empty vector is undefined, so the message picks an empty text when there are
    // no errors to show.
    EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    return r.rig;
}

// root turned 90 degrees; arm one unit out and twice as big; hand two units further along the arm.
const char* kArm = R"({
  "bones": [
    {"name": "root", "rotation": 90},
    {"name": "arm", "parent": "root", "x": 1, "scaleX": 2, "scaleY": 2},
    {"name": "hand", "parent": "arm", "x": 2}
  ],
  "slots": [
    {"name": "arm", "bone": "arm", "attachment": "a", "attachments": ["b"], "color": "#FF000080"},
    {"name": "hand", "bone": "hand", "attachment": "h", "x": 0.5}
  ],
  "animations": {
    "swing": {"length": 2, "bones": {"hand": {
       "translate": [{"time": 0, "x": 0}, {"time": 2, "x": 20}],
       "rotate": [{"time": 0.5, "angle": 10}],
       "scale": [{"time": 0, "x": 3, "y": 0.5}]}}},
    "talk": {"slots": {"arm": {
       "attachment": [{"time": 0.5, "name": "b"}, {"time": 1, "name": null}, {"time": 1.5, "name": "a"}],
       "color": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#000000"}]}}}
  }
})";

void expectNear(glm::vec2 got, glm::vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST(RigPose, WorldTransformsGoThroughTheHierarchy) {
    // No apply() comes before the reads here, so a newly built pose has to hold the setup pose
    // already.
    RigPose pose(load(kArm));
    const RigData& rig = pose.rig();
    const int arm = rig.findBone("arm"), hand = rig.findBone("hand");
    expectNear(pose.world(arm).origin, {0, 1}, "arm sits one unit up the turned root");
    // The hand's own x of 2 is scaled by the arm's 2 to give 4, and the root turns that upwards: 1
    // + 4 = 5. The arm's scale acts on its children's offsets, not on its own origin.
    expectNear(pose.world(hand).origin, {0, 5}, "hand: two arm units of size 2 further up");
    EXPECT_NEAR(pose.world(hand).rotationDeg(), 90.0f, 1e-3f);
    // The hand's sprite sits half a (scaled) unit further along.
    expectNear(pose.slotTransform(rig.findSlot("hand")).origin, {0, 6}, "slot placement");
}

TEST(RigPose, TracksAreOffsetsFromTheSetupPoseAndScaleMultiplies) {
    RigPose pose(load(kArm));
    const int hand = pose.rig().findBone("hand");
    // At time 1 the translate track is halfway from 0 to 20 and the rotate key at 0.5 has already
    // passed.
    pose.apply("swing", 1.0f, false);
    EXPECT_NEAR(pose.local(hand).position.x, 12.0f, 1e-4f);  // setup 2 + half of 20
    EXPECT_NEAR(pose.local(hand).rotation, 10.0f, 1e-4f);    // its only key holds after it
    // This is the local scale: the setup's 1 times the keyed 3 and 0.5. The arm's scale of 2 only
    // enters in world space.
    expectNear(pose.local(hand).scale, {3.0f, 0.5f}, "scale");
    pose.apply("swing", 0.25f, false);
    EXPECT_NEAR(pose.local(hand).rotation, 0.0f, 1e-4f) << "before the first key the setup pose holds";
}

struct EaseCase {
    const char* ease;
    float atHalf;  // value halfway between a key of 0 and a key of 10
};

class RigPoseEasing : public ::testing::TestWithParam<EaseCase> {};

// The ease stands on the first key, so a rig key shapes the stretch that leaves it. With keys at 1
// and 3, time 2 is the midpoint: "in" gives 0.5 squared, so 2.5; "out" mirrors it to 7.5; "step"
// stays at 0 until the next key; "back" has already passed the target of 10.
TEST_P(RigPoseEasing, AtTheKeysAndBetweenThem) {
    const EaseCase& c = GetParam();
    RigPose pose(load(std::string(R"({"bones": [{"name": "b"}], "animations": {"a": {"bones": {"b": {"rotate": [
        {"time": 1, "angle": 0, "ease": ")") + c.ease + R"("}, {"time": 3, "angle": 10}]}}}}})"));
    const RigAnimation& a = *pose.rig().findAnimation("a");
    pose.apply(a, 1.0f, false);
    EXPECT_NEAR(pose.local(0).rotation, 0.0f, 1e-4f);
    pose.apply(a, 2.0f, false);
    EXPECT_NEAR(pose.local(0).rotation, c.atHalf, 1e-3f);
    pose.apply(a, 3.0f, false);
    EXPECT_NEAR(pose.local(0).rotation, 10.0f, 1e-4f);
}

// The ease text becomes the test's name suffix, so each entry must be unique and made of
// characters gtest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Table, RigPoseEasing,
                         ::testing::Values(EaseCase{"linear", 5.0f}, EaseCase{"step", 0.0f}, EaseCase{"smooth", 5.0f},
                                           EaseCase{"out", 7.5f}, EaseCase{"in", 2.5f}, EaseCase{"back", 10.877f}),
                         [](const ::testing::TestParamInfo<EaseCase>& info) { return std::string(info.param.ease); });

TEST(RigPose, LoopingWrapsAndOneOffsClamp) {
    RigPose pose(load(kArm));
    const int hand = pose.rig().findBone("hand");
    // The swing lasts 2 seconds and moves 10 units a second. Looped, 2.5 wraps to 0.5 and gives 5,
    // while -0.5 wraps up to 1.5 and gives 15. Clamped, the same times stop at the ends, 20 and 0.
    // Exactly two lengths, 4, is the start again.
    struct Case {
        float time;
        bool loop;
        float x;  // translate offset, setup is 2
    } cases[] = {{2.5f, true, 5}, {2.5f, false, 20}, {-0.5f, true, 15}, {-0.5f, false, 0}, {4.0f, true, 0}};
    for (const Case& c : cases) {
        pose.apply("swing", c.time, c.loop);
        EXPECT_NEAR(pose.local(hand).position.x, 2.0f + c.x, 1e-3f) << c.time << (c.loop ? " loop" : " clamp");
    }
    // A zero argument with looping on must give a plain 0. A NaN, which fmod returns for a zero
    // divisor, would fail this comparison.
    EXPECT_FLOAT_EQ(rigAnimationTime(1.0f, 0.0f, true), 0.0f);
}

TEST(RigPose, AttachmentsSwapByStepsAndColoursBlend) {
    RigPose pose(load(kArm));
    const int slot = pose.rig().findSlot("arm");
    // A key takes effect at its exact time: 0.5 shows "b" and 0.99 still does. Before the first
    // key the setup's "a" shows, and a null name reads back as an empty sprite.
    struct Case {
        float time;
        const char* sprite;
    } cases[] = {{0.25f, "a"}, {0.5f, "b"}, {0.99f, "b"}, {1.0f, ""}, {1.6f, "a"}};
    for (const Case& c : cases) {
        pose.apply("talk", c.time, false);
        EXPECT_EQ(pose.slotSprite(slot), c.sprite) << c.time;
    }
    pose.apply("talk", 0.5f, false);
    EXPECT_NEAR(pose.slot(slot).color.r, 0.5f, 1e-4f);
    // The colour track replaces the setup colour instead of multiplying it. Its keys give no alpha
    // and count as opaque, so the setup's 0x80 is gone while "talk" plays.
    EXPECT_NEAR(pose.slot(slot).color.a, 1.0f, 1e-4f);
    // An animation that does not touch the slot shows its setup again.
    pose.apply("talk", 1.2f, false);
    // At 1.2 "talk" had hidden the sprite. Applying "swing" must start again from the setup, or
    // the empty slot would leak from one animation into the next.
    pose.apply("swing", 0.0f, true);
    EXPECT_EQ(pose.slotSprite(slot), "a");
    EXPECT_NEAR(pose.slot(slot).color.a, 128.0f / 255.0f, 1e-4f);
}

TEST(RigPose, OverriddenBonesKeepWhatCodeWroteAcrossEvaluations) {
    RigPose pose(load(kArm));
    const int hand = pose.rig().findBone("hand");
    // overrideLocal() both marks the bone and hands back a reference to write through. The whole
    // transform is held, not just the part written: the rotation stays 0 below, although "swing"
    // keys it to 10 from 0.5 on.
    pose.overrideLocal(hand).position = {7.0f, 0.0f};
    for (float t : {0.0f, 0.5f, 1.0f}) {
        pose.apply("swing", t, true);
        EXPECT_FLOAT_EQ(pose.local(hand).position.x, 7.0f);
        EXPECT_FLOAT_EQ(pose.local(hand).rotation, 0.0f);
    }
    // A constraint that nudges the bone each frame builds on its own last value.
    for (int frame = 0; frame < 3; ++frame) {
        pose.apply("swing", 0.1f * static_cast<float>(frame), true);
        pose.overrideLocal(hand).position.x += 1.0f;
    }
    // It began at 7 and gained 1 in each of three frames. Had apply() reset the bone, the result
    // would be near 3.
    EXPECT_FLOAT_EQ(pose.local(hand).position.x, 10.0f);
    // Even a reset to the setup pose leaves an overridden bone alone; only a release gives it
    // back.
    pose.setToSetupPose();
    EXPECT_FLOAT_EQ(pose.local(hand).position.x, 10.0f);
    pose.releaseOverride(hand);
    pose.apply("swing", 1.0f, false);
    EXPECT_NEAR(pose.local(hand).position.x, 12.0f, 1e-4f);
}

TEST(RigPose, SetWorldPositionSolvesThroughTurnedAndScaledParents) {
    RigPose pose(load(kArm));
    const int hand = pose.rig().findBone("hand");
    // The arm sits at (0, 1), so the way to go is (-1, 2). Turned back by 90 degrees that is (2,
    // 1), and halved for the arm's scale it becomes a local position of (1, 0.5).
    pose.setWorldPosition(hand, {-1.0f, 3.0f});
    EXPECT_TRUE(pose.isOverridden(hand));
    expectNear(pose.world(hand).origin, {-1.0f, 3.0f}, "lands where asked");
    pose.apply("swing", 1.0f, true);
    expectNear(pose.world(hand).origin, {-1.0f, 3.0f}, "and stays through the next pose");
}

TEST(RigPose, OverriddenSlotsKeepTheirSprite) {
    RigPose pose(load(kArm));
    const int slot = pose.rig().findSlot("arm");
    // An attachment of -1 means that no sprite is shown. Without the override "talk" would put "b"
    // here at 0.5.
    pose.overrideSlot(slot).attachment = -1;
    pose.apply("talk", 0.5f, false);
    EXPECT_EQ(pose.slotSprite(slot), "");
    pose.releaseSlotOverride(slot);
    pose.apply("talk", 0.5f, false);
    EXPECT_EQ(pose.slotSprite(slot), "b");
}

TEST(RigPose, BoundsCoverVisibleSpritesOnly) {
    RigPose pose(load(kArm));
    // The lookup supplies size and pivot for a sprite name, and false means that the sprite is not
    // known.
    const RigSpriteLookup sizes = [](std::string_view sprite, RigSpriteFrame& f) {
        if (sprite == "h") {
            f = {{1.0f, 2.0f}, {0.5f, 0.0f}};  // feet pivot
            return true;
        }
        return false;  // "a" is unknown: adds nothing
    };
    RigBounds b = pose.bounds(sizes);
    ASSERT_FALSE(b.empty);
    // Hand sprite at (0, 6), turned 90 degrees and scaled 2: 2 wide along x becomes 4 along -x, 1 becomes 2 along y.
    expectNear(b.min, {-4.0f, 5.0f}, "min");
    expectNear(b.max, {0.0f, 7.0f}, "max");

    // Once the hand is fully transparent only the unknown "a" is left, so the box must be flagged
    // empty and not collapse to a point.
    pose.overrideSlot(pose.rig().findSlot("hand")).color.a = 0.0f;
    EXPECT_TRUE(pose.bounds(sizes).empty);
}

}  // namespace
}  // namespace engine
