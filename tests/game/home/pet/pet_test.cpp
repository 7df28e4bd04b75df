// The pet's needs: loading, decay, mood selection, saving and accessories.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/game_types.hpp"
#include "game/home/pet/pet.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {
// The needs are static and the settings outlast world().clear(), so both carry over from one pet
// to the next within a test. Tests rely on this to reload a pet, and must overwrite what they do
// not want to inherit.
class PetTest : public testing_support::EngineFixture {
public:
    PetTest() { game::registerGameTypes(); }

    // loseValue sets the decay rate. Pass 0 to hold the needs still when a test compares exact
    // values.
    Pet* makePet(float loseValue = 1.f) {
        // After world().clear() the old pointers dangle, so the list is emptied before new
        // accessories go in.
        acc.clear();
        GameObject* g = world().createObject("Pet");
        g->setActive(false);  // wire the scene data before the pet wakes, as the loader does
        GameObject* body = world().createObject("Body", &g->transform());
        skeleton = body->addComponent<SkeletonAnimation>();
        // The order matters: glasses, ribbon and hat go into accessories 0, 1 and 2, matching the
        // flags they are saved under.
        for (const char* n : {"Glasses", "Ribbon", "Hat"}) {
            GameObject* a = world().createObject(n, &body->transform());
            a->setActive(false);
            acc.push_back(a);
        }
        Pet* p = g->addComponent<Pet>();
        p->LoseValueX = loseValue;
        p->skeletonAnimationPet = skeleton;
        for (int i = 0; i < 3; ++i) p->accessories[static_cast<std::size_t>(i)] = acc[static_cast<std::size_t>(i)];
        g->setActive(true);
        return p;
    }
    // Call this before makePet. It writes the settings, which a pet reads as it wakes, and leaves
    // the static needs of a living pet unchanged.
    void store(float food, float health, float happy, float energy, float dirty) {
        auto& s = world().settings();
        s.setFloat("food-pet", food);
        s.setFloat("health-pet", health);
        s.setFloat("happiness-pet", happy);
        s.setFloat("energy-pet", energy);
        s.setFloat("dirty-pet", dirty);
    }
    SkeletonAnimation* skeleton = nullptr;
    std::vector<GameObject*> acc;
};
}  // namespace

TEST_F(PetTest, FirstRunStartsFullAndIdleWithNothingWorn) {
    Pet* p = makePet();
    EXPECT_EQ(Pet::food, 100);
    EXPECT_EQ(Pet::health, 100);
    EXPECT_EQ(Pet::happines, 100);
    EXPECT_EQ(Pet::energy, 100);
    EXPECT_EQ(Pet::dirty, 100);
    EXPECT_EQ(Pet::x, 1.f);
    EXPECT_EQ(p->currentAnimation, "idle");
    EXPECT_EQ(skeleton->currentAnimation(), "idle");
    EXPECT_TRUE(skeleton->isLooping());
    for (auto* a : acc) EXPECT_FALSE(a->activeSelf());
}

TEST_F(PetTest, MoodFollowsTheFirstRuleThatHolds) {
    // The limit of 10 is inclusive, and low health and low happiness share one mood. The row of
    // fives shows that dirty outranks the rest.
    struct Row {
        float food, health, happy, energy, dirty;
        const char* mood;
    } rows[] = {
        {100, 100, 100, 100, 10, "dirty"},      // dirty at 10 exactly
        {100, 100, 100, 100, 10.01f, "idle"},   // just clean enough
        {5, 5, 5, 5, 5, "dirty"},               // first rule wins
        {10, 100, 100, 100, 100, "hungry"},
        {100, 10, 100, 100, 100, "sad"},
        {100, 100, 10, 100, 100, "sad"},
        {100, 100, 100, 10, 100, "tired"},
        {100, 0, 0, 100, 100, "sad"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mood);
        world().clear();
        store(r.food, r.health, r.happy, r.energy, r.dirty);
        Pet* p = makePet(0.f);
        EXPECT_EQ(p->currentAnimation, r.mood);
    }
}

TEST_F(PetTest, DecayHealthTwiceAsFastWhenDirtyAndHappinessTwiceTheRate) {
    store(100, 50, 50, 100, 10);
    makePet(1.f);
    const float h0 = Pet::health, p0 = Pet::happines;
    frames(60);  // one second
    // At dirty = 10 health loses 2 a second, going from 50 to about 48. The tolerance is a little
    // more than one frame's loss of 0.033.
    EXPECT_NEAR(h0 - Pet::health, 2.f, 0.05f);
    EXPECT_NEAR(p0 - Pet::happines, 2.f, 0.05f);
    // Above the limit of 10 the doubling ends, so the next second costs health about 1 while
    // happiness keeps its own rate.
    Pet::dirty = 50;
    const float h1 = Pet::health;
    frames(60);
    EXPECT_NEAR(h1 - Pet::health, 1.f, 0.05f);
    // food, energy and dirty do not decay on screen
    EXPECT_EQ(Pet::food, 100);
    EXPECT_EQ(Pet::energy, 100);
}

TEST_F(PetTest, NeedsAtZeroOrBelowAreLeftAloneAndOutOfRangeValuesLoadAsStored) {
    store(100, 0, -5, 100, 100);
    makePet(1.f);
    // Ten frames of decay must not push 0 below zero or pull -5 up to it.
    frames(10);
    EXPECT_EQ(Pet::health, 0);
    EXPECT_EQ(Pet::happines, -5);  // untouched, clamp included
    world().clear();
    store(100, 150, 100, 100, 100);
    makePet(1.f);
    EXPECT_EQ(Pet::health, 150);  // loading does not clamp
    frames(1);
    EXPECT_EQ(Pet::health, 100);  // the decay's clamp brings it back
}

TEST_F(PetTest, ZeroRateDecaysNothing) {
    store(100, 50, 50, 100, 5);
    // Dirty is 5 here, so health would decay at the doubled rate, and twice zero is still zero.
    makePet(0.f);
    frames(120);
    EXPECT_EQ(Pet::health, 50);
    EXPECT_EQ(Pet::happines, 50);
}

TEST_F(PetTest, MudSpawningStartsOncePerPet) {
    store(5, 5, 5, 5, 5);
    Pet* p = makePet();
    // The pet stays dirty through all 30 frames, but the start is counted once because HasDirty
    // remembers it.
    frames(30);
    EXPECT_TRUE(p->HasDirty);
    EXPECT_EQ(p->mudSpawnStarts, 1);
}

TEST_F(PetTest, PlayingMoodIsNotRestartedButForcedLoopRestarts) {
    Pet* p = makePet(0.f);
    // setCount rises with every animation set, so it reveals a restart that the unchanged name
    // "idle" would hide.
    const int n = skeleton->setCount();
    frames(10);
    EXPECT_EQ(skeleton->setCount(), n);
    p->SetForceLoopAnim("idle", true);
    EXPECT_EQ(skeleton->setCount(), n + 1);
}

TEST_F(PetTest, WhileMoodIsHeldNeedsDecayButAnimationStays) {
    store(100, 50, 50, 100, 100);
    Pet* p = makePet(1.f);
    // Passing false locks the mood. Food at 0 would otherwise bring on "hungry", while health
    // still falls from 50 to about 49.5.
    p->SetForceLoopAnim(Pet::Animations::SLEEP, false);
    Pet::food = 0;
    frames(30);
    EXPECT_EQ(p->currentAnimation, "sleep");
    EXPECT_LT(Pet::health, 50);
    // Passing true unlocks the mood, but the forced idle lasts only until the next frame picks one
    // from the needs.
    p->SetForceLoopAnim(Pet::Animations::IDLE, true);
    frames(1);
    EXPECT_EQ(p->currentAnimation, "hungry");
}

TEST_F(PetTest, SetPrefsSavesExactlyTheNeedsAndAccessoriesRoundTrip) {
    Pet* p = makePet(0.f);
    Pet::food = 12.5f;
    Pet::health = 33;
    Pet::happines = 44;
    Pet::energy = 55;
    Pet::dirty = 66;
    Pet::SetPrefs();
    auto& s = world().settings();
    EXPECT_EQ(s.getFloat("food-pet"), 12.5f);
    EXPECT_EQ(s.getFloat("happiness-pet"), 44);
    EXPECT_EQ(s.getFloat("dirty-pet"), 66);
    // Accessories are switched on directly as objects, so the saved flags must come from their
    // active state.
    acc[0]->setActive(true);
    acc[2]->setActive(true);
    p->SaveAccesories();
    EXPECT_EQ(s.getInt("GLASS-PET"), 1);
    EXPECT_EQ(s.getInt("RIBBON-PET"), 0);
    EXPECT_EQ(s.getInt("HAT-PET"), 1);

    // A new pet reloads what was saved (and an accessory flag other than 1 is not worn).
    s.setInt("RIBBON-PET", 2);
    // Changed but not saved, so reading 12.5 afterwards proves that the new pet loaded the
    // settings instead of keeping the static value.
    Pet::food = 99;
    world().clear();
    acc.clear();
    Pet* q = makePet(0.f);
    EXPECT_EQ(Pet::food, 12.5f);
    EXPECT_TRUE(q->glasses);
    EXPECT_FALSE(q->ribbon);
    EXPECT_TRUE(q->hat);
    EXPECT_TRUE(acc[0]->activeSelf());
    EXPECT_FALSE(acc[1]->activeSelf());
    EXPECT_TRUE(acc[2]->activeSelf());
}
