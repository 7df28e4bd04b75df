// The pet's reactions: a one-off animation with its sound, eating and drinking, each holding the
// mood off for its own time and handing the animation back; restarts and stopping.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_types.hpp"
#include "pet_test_support.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;
using pet_test::PetParts;

namespace {
class PetReactionsTest : public testing_support::EngineFixture {
public:
    PetReactionsTest() {
        game::registerGameTypes();
        pet_test::makeSounds(world());
        frames(1);
        p = pet_test::makePet(world());
    }
    /// Frames for `seconds` of game time (frames are 1/60 s).
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    int played(const std::string& tag) { return world().counters().get("sound:" + tag); }
    const std::string& anim() { return p.skeleton->currentAnimation(); }

    PetParts p;
};
}  // namespace

TEST_F(PetReactionsTest, OneOffPlaysItsSoundAndHandsBackAfterTwiceItsLength) {
    p.pet->SetAnimationReturn("happy");
    EXPECT_EQ(anim(), "happy");
    EXPECT_TRUE(p.skeleton->isLooping());  // played looping, for twice its 1.2 s
    EXPECT_FALSE(p.pet->canChangeAnim);
    EXPECT_EQ(played("happy"), 1);
    run(2.35f);
    EXPECT_EQ(anim(), "happy");
    run(0.1f);
    EXPECT_EQ(anim(), "idle");
    EXPECT_TRUE(p.pet->canChangeAnim);
    EXPECT_FALSE(p.pet->isSequenceRunning(p.pet->changingAnim));
}

TEST_F(PetReactionsTest, SecondOneOffStopsTheFirstAndTimesFromItself) {
    p.pet->SetAnimationReturn("happy");
    run(1.f);
    p.pet->SetAnimationReturn("surprised");  // 0.9 s: back at 1 + 1.8 s
    run(1.5f);                               // past the first one's 2.4 s end
    EXPECT_EQ(anim(), "surprised");
    EXPECT_FALSE(p.pet->canChangeAnim);
    run(0.35f);
    EXPECT_EQ(anim(), "idle");
}

TEST_F(PetReactionsTest, EatingGoesHungryBiteChewThenMoodAndRestartsFromTheTop) {
    p.pet->EatingAnim();
    EXPECT_EQ(anim(), "hungry");
    EXPECT_FALSE(p.pet->canChangeAnim);
    run(0.45f);
    EXPECT_EQ(anim(), "eating");
    EXPECT_TRUE(p.eat->isPlaying());
    EXPECT_EQ(played("bite"), 1);
    EXPECT_EQ(played("eating"), 0);
    run(0.5f);
    EXPECT_EQ(played("eating"), 1);

    p.pet->EatingAnim();  // a second piece at 0.95 s starts over
    EXPECT_EQ(anim(), "hungry");
    run(1.85f);
    EXPECT_EQ(anim(), "eating");
    EXPECT_EQ(played("bite"), 2);
    run(0.1f);  // 1.9 s after the second call
    EXPECT_EQ(anim(), "idle");
    EXPECT_TRUE(p.pet->canChangeAnim);
}

TEST_F(PetReactionsTest, DrinkingSlurpsGulpsShowsThePotionAndEndsOnTheRaisedMood) {
    GameObject* fx = world().createObject("Sparkles");
    fx->setActive(false);
    auto* effect = fx->addComponent<ParticleSystem>();
    effect->playOnAwake = false;
    effect->sprite = "";
    fx->setActive(true);
    Pet::energy = 5;  // tired before the potion
    frames(1);
    ASSERT_EQ(anim(), "tired");

    p.pet->SurpingAnim("energy", effect);
    EXPECT_EQ(anim(), "hungry");
    run(0.45f);
    EXPECT_EQ(anim(), "eating");
    EXPECT_TRUE(p.slop->isPlaying());
    EXPECT_EQ(played("slurp"), 1);
    run(0.25f);
    EXPECT_EQ(played("drink"), 1);
    EXPECT_FALSE(effect->isPlaying());
    Pet::energy = 100;  // what the lab does at the moment of the throw
    run(1.f);
    EXPECT_EQ(anim(), "surprised");
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(played("plop"), 1);
    EXPECT_EQ(played("energy-use"), 1);
    EXPECT_EQ(played("happy0") + played("happy1"), 1);
    run(0.9f);  // 2.6 s from the call
    EXPECT_EQ(anim(), "surprised");
    run(0.1f);
    EXPECT_EQ(anim(), "idle");
}

TEST_F(PetReactionsTest, StopAllEndsEveryHeldReactionAndLeavesTheMoodLocked) {
    p.pet->SetAnimationReturn("happy");
    p.pet->EatingAnim();
    p.pet->SurpingAnim("health", Ref<ParticleSystem>());
    p.pet->StopAllWatingAnims();
    EXPECT_FALSE(p.pet->isSequenceRunning(p.pet->changingAnim));
    EXPECT_FALSE(p.pet->isSequenceRunning(p.pet->corutineEating));
    EXPECT_FALSE(p.pet->isSequenceRunning(p.pet->SurpingCorutine));
    p.pet->SetForceLoopAnim(Pet::Animations::SLEEP, false);  // as the bedroom does next
    run(3.f);
    EXPECT_EQ(anim(), "sleep");
    EXPECT_FALSE(p.pet->canChangeAnim);
}

TEST_F(PetReactionsTest, ReactionsOfDifferentKindsOverlapAndTheFirstToEndChoosesTheMood) {
    p.pet->EatingAnim();                // ends at 1.9 s
    run(0.2f);
    p.pet->SetAnimationReturn("happy");  // replaces the animation now, ends at 2.6 s
    EXPECT_EQ(anim(), "happy");
    run(0.25f);
    EXPECT_EQ(anim(), "eating");  // the eating reaction's next step takes it over again
    run(1.5f);
    EXPECT_EQ(anim(), "idle");  // eating ended and chose the mood
    EXPECT_TRUE(p.pet->isSequenceRunning(p.pet->changingAnim));
}

TEST_F(PetReactionsTest, DeactivatingThePetStopsItsReactions) {
    p.pet->EatingAnim();
    p.pet->gameObject().setActive(false);
    EXPECT_FALSE(p.pet->isSequenceRunning(p.pet->corutineEating));
    run(2.f);
    EXPECT_EQ(played("bite"), 0);
}
