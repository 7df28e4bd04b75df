// The game's own rigs: they load, carry the animations the game asks for, loop without a jump,
// and name only sprites that have art.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include <glm/geometric.hpp>

#include "engine/anim/rig_pose.hpp"
#include "engine/base/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
const fs::path kData = WOBBLE_DATA_DIR;

// Load errors are reported as failures without stopping the test, and the rig can still come back
// null, so callers assert it before use.
std::shared_ptr<const RigData> loadRig(const char* name) {
    LogCapture log;
    RigLoadResult r = loadRigFile(kData / "rigs" / (std::string(name) + ".json"));
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    return r.rig;
}

// A sprite's name is its SVG's path under data/art, without the extension ("pet/body").
std::set<std::string> spritesWithArt() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(kData / "art"))
        if (e.path().extension() == ".svg")
            names.insert(fs::relative(e.path(), kData / "art").replace_extension().generic_string());
    return names;
}

// The shorter way round between two angles in degrees: 350 and 10 differ by 340, and the smaller
// of 340 and 20 is 20. A bone that makes a full turn from 0 to 360 counts as being back at its
// start.
float angleGap(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// Poses the rig at the first and the last moment of the animation and compares every bone and
// slot. Any difference would show as a jump each time the loop restarts.
void expectSeamless(const std::shared_ptr<const RigData>& shared, const RigAnimation& anim) {
    const RigData& rig = *shared;
    RigPose start(shared), end(shared);
    start.apply(anim, 0.0f, false);
    // Applied without looping: wrapped round, the time at the full length would be 0 again and the
    // start would be compared with itself.
    end.apply(anim, anim.length, false);
    for (size_t b = 0; b < rig.bones.size(); ++b) {
        const RigTransform &s = start.local(static_cast<int>(b)), &e = end.local(static_cast<int>(b));
        const std::string where = anim.name + " bone " + rig.bones[b].name;
        EXPECT_NEAR(glm::distance(s.position, e.position), 0.0f, 1e-4f) << where;
        EXPECT_NEAR(angleGap(s.rotation, e.rotation), 0.0f, 1e-3f) << where;
        EXPECT_NEAR(glm::distance(s.scale, e.scale), 0.0f, 1e-4f) << where;
    }
    for (size_t i = 0; i < rig.slots.size(); ++i) {
        const std::string where = anim.name + " slot " + rig.slots[i].name;
        // Attachments are indices and have to match exactly; colours are numbers and get a small
        // tolerance.
        EXPECT_EQ(start.slot(static_cast<int>(i)).attachment, end.slot(static_cast<int>(i)).attachment) << where;
        EXPECT_NEAR(glm::distance(start.slot(static_cast<int>(i)).color, end.slot(static_cast<int>(i)).color), 0.0f,
                    1e-4f)
            << where;
    }
}

TEST(RigAssets, PetHasItsBonesAnimationsAndHiddenAccessories) {
    auto rig = loadRig("pet");
    ASSERT_TRUE(rig);
    for (const char* bone : {"root", "body", "head", "ear_l", "ear_r", "eye_l", "eye_r", "pupil_l", "pupil_r", "lid_l",
                             "lid_r", "mouth", "cheeks", "leg_fl", "leg_fr", "leg_bl", "leg_br", "tail", "glasses",
                             "ribbon", "hat"})
        EXPECT_GE(rig->findBone(bone), 0) << bone;
    for (const char* accessory : {"glasses", "ribbon", "hat"}) {
        const int bone = rig->findBone(accessory);
        ASSERT_GE(bone, 0);
        // Accessories hang from the head bone so that they move with it when an animation turns or
        // shifts the head.
        EXPECT_EQ(rig->bones[static_cast<size_t>(bone)].parent, rig->findBone("head")) << accessory;
        const int slot = rig->findSlot(accessory);
        ASSERT_GE(slot, 0) << accessory;
        // An attachment of -1 means that the slot shows nothing.
        EXPECT_EQ(rig->slots[static_cast<size_t>(slot)].attachment, -1) << accessory << " starts hidden";
    }
    ASSERT_GE(rig->findSlot("mud"), 0);

    // The accepted range of lengths in seconds: the resting moods last 1.5 to 6 s, the short
    // reactions 0.8 to 1.6 s.
    struct Expect {
        const char* name;
        float minLength, maxLength;
    } anims[] = {{"idle", 2, 5},   {"dirty", 2, 5},        {"hungry", 1.5f, 5},     {"sad", 2, 5},
                 {"tired", 2, 5},  {"sleep", 2, 6},        {"happy", 0.8f, 1.6f},   {"eating", 0.8f, 1.6f},
                 {"surprised", 0.8f, 1.6f}};
    for (const Expect& e : anims) {
        const RigAnimation* a = rig->findAnimation(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_GE(a->length, e.minLength) << e.name;
        EXPECT_LE(a->length, e.maxLength) << e.name;
    }

    // One pose is used for both animations on purpose. Applying "idle" after "dirty" must clear
    // the mud, so a slot may not keep what the previous animation put there.
    RigPose pose(rig);
    pose.apply("dirty", 0.5f, true);
    EXPECT_EQ(pose.slotSprite(rig->findSlot("mud")), "pet/mud");
    pose.apply("idle", 0.5f, true);
    EXPECT_EQ(pose.slotSprite(rig->findSlot("mud")), "");
}

TEST(RigAssets, UnicornIdlesAndGetsSmashed) {
    auto rig = loadRig("unicorn");
    ASSERT_TRUE(rig);
    ASSERT_NE(rig->findAnimation("idle"), nullptr);
    ASSERT_NE(rig->findAnimation("smashed"), nullptr);
    RigPose pose(rig);
    pose.apply("smashed", 0.3f, true);
    EXPECT_EQ(pose.slotSprite(rig->findSlot("eye_l")), "mg_whack/unicorn/eye_x");
    // Applied to the pose that still has the crossed eyes, so this also checks that the normal eye
    // comes back.
    pose.apply("idle", 0.3f, true);
    EXPECT_EQ(pose.slotSprite(rig->findSlot("eye_l")), "mg_whack/unicorn/eye");
}

TEST(RigAssets, EveryRigLoopsSeamlesslyAndNamesOnlySpritesWithArt) {
    const std::set<std::string> art = spritesWithArt();
    // Walks the folder instead of a fixed list, so a rig added later is checked without a change
    // here.
    for (const auto& file : fs::directory_iterator(kData / "rigs")) {
        if (file.path().extension() != ".json") continue;
        SCOPED_TRACE(file.path().filename().string());
        auto rig = loadRig(file.path().stem().string().c_str());
        ASSERT_TRUE(rig);
        // Looks at each sprite a slot lists, including those that no animation shows.
        for (const RigSlot& slot : rig->slots)
            for (const std::string& sprite : slot.attachments) EXPECT_TRUE(art.count(sprite)) << sprite;
        // Every animation is played looping (one-off reactions too, for twice their length).
        for (const RigAnimation& anim : rig->animations) expectSeamless(rig, anim);
    }
}

TEST(RigAssets, PetStandsAboutFourUnitsTall) {
    auto rig = loadRig("pet");
    ASSERT_TRUE(rig);
    RigPose pose(rig);
    // Sizes from the art: the head and body set the height.
    const RigSpriteLookup sizes = [](std::string_view sprite, RigSpriteFrame& f) {
        // Frames are a size and a pivot: head and body stand on their lower edge, legs hang from
        // their upper one. Other sprites return false and get no size here.
        if (sprite == "pet/head") f = {{3.2f, 2.8f}, {0.5f, 0.0f}};
        else if (sprite == "pet/body") f = {{3.0f, 2.6f}, {0.5f, 0.0f}};
        else if (sprite == "pet/leg") f = {{0.9f, 1.0f}, {0.5f, 1.0f}};
        else return false;
        return true;
    };
    const RigBounds b = pose.bounds(sizes);
    ASSERT_FALSE(b.empty);
    // The heights of head, body and leg add up to 2.8 + 2.6 + 1.0 = 6.4, so the parts have to
    // overlap to come out between 3.6 and 4.4.
    EXPECT_NEAR(b.max.y - b.min.y, 4.0f, 0.4f);
    EXPECT_NEAR(b.min.y, 0.0f, 0.15f) << "feet on the ground";
}

}  // namespace
}  // namespace engine
