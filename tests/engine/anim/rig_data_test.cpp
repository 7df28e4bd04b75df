/*
 * Feeds rig descriptions to the parser as JSON text and checks what comes out. One well-formed rig
 * serves the tests of bone order and animation length, and a table of faulty ones, each run as a
 * test of its own, checks the error lines. Two small helpers wrap a fragment in the JSON around
 * it, so that a table row shows little more than its mistake. Easing curves and a file that does
 * not exist are tested separately.
 */
#include "engine/anim/rig_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// The bones are listed out of order on purpose: "hand" comes before its parent "arm", and "arm"
// after its child. The animations cover a length taken from the keys, a length given outright and
// no keys at all.
const char* kGoodRig = R"({
  "bones": [
    {"name": "hand", "parent": "arm", "x": 2},
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 1}
  ],
  "slots": [{"name": "arm", "bone": "arm", "attachment": "a"}],
  "animations": {
    "derived": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 90}]}}},
    "explicit": {"length": 3, "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}]}}},
    "empty": {}
  }
})";

TEST(RigData, OrdersBonesParentsFirstWhateverTheFileOrder) {
    LogCapture log;
    const RigLoadResult r = parseRig(kGoodRig, "test.json");
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    const RigData& rig = *r.rig;
    ASSERT_EQ(rig.bones.size(), 3u);
    // A parent's index is lower than its child's, so one pass from front to back meets parents
    // first. For bone 0 this also demands a negative parent, which marks a root.
    for (size_t i = 0; i < rig.bones.size(); ++i) EXPECT_LT(rig.bones[i].parent, static_cast<int>(i));
    // Sorting changes the indices, so bones are looked up by name. The slot must point to the new
    // index of "arm" too, not to its place in the file.
    EXPECT_EQ(rig.bones[static_cast<size_t>(rig.findBone("hand"))].parent, rig.findBone("arm"));
    EXPECT_EQ(rig.bones[static_cast<size_t>(rig.findBone("arm"))].parent, rig.findBone("root"));
    EXPECT_EQ(rig.slots[0].bone, rig.findBone("arm"));
}

TEST(RigData, AnimationLengthIsGivenOrTheLastKey) {
    LogCapture log;
    const RigLoadResult r = parseRig(kGoodRig, "test.json");
    ASSERT_TRUE(r.ok());
    // The last key is at 1.5. Below, a given length of 3 outlasts its only key at 0, and both an
    // animation without keys and an unknown name give 0 rather than an error.
    EXPECT_FLOAT_EQ(r.rig->animationLength("derived"), 1.5f);
    EXPECT_FLOAT_EQ(r.rig->animationLength("explicit"), 3.0f);
    EXPECT_FLOAT_EQ(r.rig->animationLength("empty"), 0.0f);
    EXPECT_FLOAT_EQ(r.rig->animationLength("missing"), 0.0f);
}

// Only the ends are compared, since curves may differ in between. A curve that missed 0 or 1 would
// make a bone jump as it reached a key.
TEST(RigData, EasingsMeetTheKeysAtBothEnds) {
    for (RigEase e : {RigEase::Linear, RigEase::Smooth, RigEase::Out, RigEase::In, RigEase::Back}) {
        EXPECT_NEAR(rigEase(e, 0.0f), 0.0f, 1e-6f) << static_cast<int>(e);
        EXPECT_NEAR(rigEase(e, 1.0f), 1.0f, 1e-6f) << static_cast<int>(e);
    }
    // Step holds the old value right up to the next key, so even at 0.99 nothing of the new one
    // shows.
    EXPECT_EQ(rigEase(RigEase::Step, 0.99f), 0.0f);
}

// One faulty rig. The label becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct BadRig {
    const char* label;
    std::string json;
    const char* expected;  // part of the error line
};

std::string withBones(const std::string& bones) { return R"({"bones": [)" + bones + "]}"; }

// Puts the given JSON in as the animation "wave" of a rig that is otherwise sound, so an error can
// only come from the animation. Slot "s" knows the sprites "a" and "b"; the row that asks for "c"
// relies on that.
std::string withAnimation(const std::string& anim) {
    return R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
               "slots": [{"name": "s", "bone": "arm", "attachment": "a", "attachments": ["b"]}],
               "animations": {"wave": )" +
           anim + "}}";
}

class RigDataErrors : public ::testing::TestWithParam<BadRig> {};

TEST_P(RigDataErrors, ReportsWhereAndWhatAndLoadsNothing) {
    const BadRig& c = GetParam();
    LogCapture log;
    const RigLoadResult r = parseRig(c.json, "bad.json");
    EXPECT_FALSE(r.ok());
    ASSERT_FALSE(r.errors.empty());
    bool found = false;
    for (const auto& e : r.errors) {
        // Searching backwards from position 0 can match only at the very start, so each error has
        // to begin with the file's name.
        EXPECT_EQ(e.rfind("bad.json: ", 0), 0u) << e;
        // One matching line is enough, as a single mistake may lead to further errors.
        if (e.find(c.expected) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "first error: " << r.errors.front();
    // The message must reach the log as well as the result, for callers that do not read the
    // errors.
    EXPECT_TRUE(log.contains(c.expected));
}

// Each row holds one mistake and the part of the message that names its place. Key numbers count
// from 0: in "TimeGoesBack" the times are 1 and then 0.5, so the second key is reported as key 1.
// "Cycle" needs two bones that name each other, while "OwnParent" is the shortest loop, a bone
// that names itself.
INSTANTIATE_TEST_SUITE_P(
    Table, RigDataErrors,
    ::testing::Values(
        BadRig{"NotJson", "{\"bones\": [", "not valid JSON"},
        BadRig{"NotAnObject", "[1, 2]", "must be an object"},
        BadRig{"NoBones", "{}", "missing field \"bones\""},
        BadRig{"BoneWithoutName", withBones(R"({"parent": "x"})"), "bone 0: missing field \"name\""},
        BadRig{"UnknownParent", withBones(R"({"name": "root"}, {"name": "ear", "parent": "head"})"),
               "bone \"ear\": unknown parent \"head\""},
        BadRig{"Cycle", withBones(R"({"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "a"})"),
               "bone \"a\": parent chain loops back"},
        BadRig{"OwnParent", withBones(R"({"name": "a", "parent": "a"})"), "bone \"a\": parent chain loops back"},
        BadRig{"DuplicateBone", withBones(R"({"name": "a"}, {"name": "a"})"), "bone \"a\": duplicate bone name"},
        BadRig{"WrongType", withBones(R"({"name": "a", "x": "1"})"), "bone \"a\": field \"x\" must be a number"},
        BadRig{"MisspeltField", withBones(R"({"name": "a", "rotaion": 5})"), "bone \"a\": unknown field \"rotaion\""},
        BadRig{"SlotOnUnknownBone", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "head"}]})",
               "slot \"s\": unknown bone \"head\""},
        BadRig{"BadColour", R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "color": "pink"}]})",
               "slot \"s\": field \"color\" must be a colour"},
        BadRig{"BadEasing", withAnimation(R"({"bones": {"arm": {"rotate": [{"time": 0, "angle": 1, "ease": "wobbly"}]}}})"),
               "animation \"wave\": bone \"arm\": rotate key 0: unknown ease \"wobbly\""},
        BadRig{"KeyWithoutTime", withAnimation(R"({"bones": {"arm": {"translate": [{"x": 1}]}}})"),
               "animation \"wave\": bone \"arm\": translate key 0: missing field \"time\""},
        BadRig{"RotateWithoutAngle", withAnimation(R"({"bones": {"arm": {"rotate": [{"time": 0}]}}})"),
               "rotate key 0: missing field \"angle\""},
        BadRig{"TimeGoesBack",
               withAnimation(R"({"bones": {"arm": {"scale": [{"time": 1, "x": 2}, {"time": 0.5, "x": 1}]}}})"),
               "scale key 1: time 0.5 comes before the previous key's 1"},
        BadRig{"NegativeTime", withAnimation(R"({"bones": {"arm": {"rotate": [{"time": -1, "angle": 0}]}}})"),
               "time -1 is negative"},
        BadRig{"UnknownBoneTrack", withAnimation(R"({"bones": {"leg": {"rotate": []}}})"),
               "animation \"wave\": bone \"leg\": unknown bone"},
        BadRig{"UnknownSlotTrack", withAnimation(R"({"slots": {"mouth": {}}})"),
               "animation \"wave\": slot \"mouth\": unknown slot"},
        BadRig{"AttachmentNotListed",
               withAnimation(R"({"slots": {"s": {"attachment": [{"time": 0, "name": "c"}]}}})"),
               "slot \"s\": attachment key 0: sprite \"c\" is not among the slot's attachments"},
        BadRig{"LengthShorterThanKeys",
               withAnimation(R"({"length": 0.5, "bones": {"arm": {"rotate": [{"time": 1, "angle": 0}]}}})"),
               "animation \"wave\": length 0.5 is shorter than its last key at 1"}),
    [](const ::testing::TestParamInfo<BadRig>& info) { return std::string(info.param.label); });

TEST(RigData, MissingFileIsAnErrorNotACrash) {
    LogCapture log;
    const RigLoadResult r = loadRigFile("/nonexistent/rig.json");
    EXPECT_FALSE(r.ok());
    // Exactly one error: loading ends when the file cannot be opened, with no complaint about JSON
    // on top.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace engine
