// The bedroom: the light switch puts the pet to sleep and refills its energy while the room is
// dark; the switch again, or the room leaving the screen, wakes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/settings/settings_store.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"
#include "bedroom_test_support.hpp"

using namespace engine;
using bedroom_test::Bedroom;

namespace {
class BedroomTest : public bedroom_test::HomeFixture {
public:
    BedroomTest() {
        pet_test::storeNeeds(world(), 80, 80, 80, 50, 80);
        makePet();
        b = makeBedroom();
    }
    Bedroom b;
};
}  // namespace

TEST_F(BedroomTest, LightOffPutsThePetToSleepAndLightOnHandsItBackToItsMood) {
    EXPECT_EQ(b.night->color, Color(1.f, 1.f, 1.f, 0.f));  // white, so the veil's stars keep their colours

    b.controller->TurnLigth();
    EXPECT_TRUE(b.controller->isOn);
    EXPECT_EQ(anim(), "sleep");
    EXPECT_FALSE(p.pet->canChangeAnim);
    EXPECT_EQ(played("switch-on"), 1);
    EXPECT_TRUE(b.zzz->isPlaying());
    run(0.6f);
    EXPECT_FLOAT_EQ(b.night->color.a, GameControllerPetBethroom::NIGHT_ALPHA);
    EXPECT_FLOAT_EQ(b.night->color.r, 1.f);
    EXPECT_TRUE(sounds->entry("sleep")->audioSource->isPlaying());
    EXPECT_NEAR(music->volume(), 0.15f, 1e-4f);

    b.controller->TurnLigth();
    EXPECT_FALSE(b.controller->isOn);
    EXPECT_EQ(anim(), "idle");
    EXPECT_TRUE(p.pet->canChangeAnim);
    EXPECT_EQ(played("switch-off"), 1);
    EXPECT_FALSE(b.controller->isSequenceRunning(b.controller->gettingEnergy));
    EXPECT_FALSE(b.zzz->isPlaying());
    EXPECT_EQ(b.zzz->particleCount(), 0);
    run(0.6f);
    EXPECT_FLOAT_EQ(b.night->color.a, 0.f);
    EXPECT_FALSE(sounds->entry("sleep")->audioSource->isPlaying());
    EXPECT_NEAR(music->volume(), 0.6f, 1e-4f);
}

TEST_F(BedroomTest, EnergyRisesFourXPerSecondWhileDarkClampedAt100AndIsNotSaved) {
    struct Case {
        float start;
        int frames;
    };
    const float dt = 1.f / 60.f;
    for (Case c : {Case{50, 600}, Case{0, 60}, Case{99.9f, 120}}) {
        SCOPED_TRACE(c.start);
        Pet::energy = c.start;
        b.controller->TurnLigth();  // the first step runs inside the call
        frames(c.frames);
        const float want = std::min(100.f, c.start + 4.f * Pet::x * dt * float(c.frames + 1));
        EXPECT_NEAR(Pet::energy, want, 1e-3f);
        b.controller->TurnLigth();
        const float after = Pet::energy;
        frames(10);
        EXPECT_EQ(Pet::energy, after);  // light on: no more sleep
    }
    // A stored energy below the range is brought back into it, not carried on from below.
    Pet::energy = -5;
    b.controller->TurnLigth();
    EXPECT_EQ(Pet::energy, 0.f);
    EXPECT_EQ(world().settings().getFloat("energy-pet", -1), 50.f);
}

TEST_F(BedroomTest, TheSleepHoldsWhateverTheNeedsWhileTheyKeepDecaying) {
    Pet::food = 5;  // the mood would be "hungry"
    b.controller->TurnLigth();
    const float health = Pet::health;
    run(3.f);
    EXPECT_EQ(anim(), "sleep");
    EXPECT_LT(Pet::health, health);
    b.controller->TurnLigth();
    frames(1);
    EXPECT_EQ(anim(), "hungry");
}

TEST_F(BedroomTest, SwitchingOffStopsARunningReaction) {
    p.pet->EatingAnim();
    run(0.5f);
    b.controller->TurnLigth();
    run(2.f);  // past the end of the eating reaction, which would have handed back the mood
    EXPECT_EQ(anim(), "sleep");
    EXPECT_FALSE(p.pet->canChangeAnim);
}

TEST_F(BedroomTest, TheSwitchDoesNothingWhileAHomePanelIsOpen) {
    GameObject* canvas = world().createObject("Canvas");
    canvas->addComponent<UICanvasManager>()->isOnMenu = true;
    b.controller->TurnLigth();
    EXPECT_FALSE(b.controller->isOn);
    EXPECT_EQ(played("switch-on"), 0);
    UICanvasManager::Instance->isOnMenu = false;
    b.controller->TurnLigth();
    EXPECT_TRUE(b.controller->isOn);
}

TEST_F(BedroomTest, LeavingTheDarkRoomWakesThePetWithAOneOffIdle) {
    b.controller->TurnLigth();
    run(1.f);
    b.screen->ChangingScreen(false);
    EXPECT_FALSE(b.controller->isOn);
    EXPECT_EQ(anim(), "idle");
    EXPECT_FALSE(p.pet->canChangeAnim);  // a one-off "idle" with its sound, then the mood
    EXPECT_EQ(played("idle"), 1);
    EXPECT_FALSE(b.zzz->isPlaying());

    // Energy goes on rising during the slide, until the room is hidden.
    const float e = Pet::energy;
    frames(15);
    EXPECT_GT(Pet::energy, e);
    EXPECT_FLOAT_EQ(b.night->color.a, 0.f);
    b.room->setActive(false);
    const float hidden = Pet::energy;
    frames(10);
    EXPECT_EQ(Pet::energy, hidden);

    // Coming back, the room is light and leaving it again does nothing more.
    b.room->setActive(true);
    b.screen->ChangingScreen(false);
    EXPECT_EQ(played("idle"), 1);
    run(6.1f);
    EXPECT_TRUE(p.pet->canChangeAnim);
}

TEST_F(BedroomTest, CheersOnlyWhileTheRoomIsLight) {
    b.controller->SetAnimation("happy");
    EXPECT_EQ(anim(), "happy");
    EXPECT_EQ(played("happy"), 1);
    run(2.5f);
    b.controller->TurnLigth();
    b.controller->SetAnimation("happy");
    EXPECT_EQ(anim(), "sleep");
    EXPECT_EQ(played("happy"), 1);
}

using BedroomSetupTest = bedroom_test::HomeFixture;

TEST_F(BedroomSetupTest, TestSwitchLocksTheHatAndRibbonAgainAndABareRoomIsSafe) {
    auto& s = world().settings();
    s.setInt("Hat", 1);
    s.setInt("Ribbon", 1);
    s.setInt("Glasses", 1);
    makeBedroom(true);
    EXPECT_EQ(s.getInt("Hat", -1), 0);
    EXPECT_EQ(s.getInt("Ribbon", -1), 0);
    EXPECT_EQ(s.getInt("Glasses", -1), 1);

    // No pet, veil or particles in the scene: the switch still toggles and nothing breaks.
    GameObject* bare = world().createObject("Bare");
    auto* c = bare->addComponent<GameControllerPetBethroom>();
    c->TurnLigth();
    frames(3);
    EXPECT_TRUE(c->isOn);
    c->turnOffLigth();
    EXPECT_FALSE(c->isOn);
}
