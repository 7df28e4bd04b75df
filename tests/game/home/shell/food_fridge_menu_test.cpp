// A panel that closes itself, and the room screen's two lists.
#include "game/home/shell/food_fridge_menu.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "game/game_types.hpp"
#include "game/home/shell/game_screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

// Checks two small pieces of the room interface through a stepped world. A FoodFridgeMenu plays
// the close clip of its own animator and hides its object when that clip's time is up, while
// showing the object again marks it open. A GameScreen runs one of two callback lists, chosen by
// the flag passed to ChangingScreen.
class FoodFridgeMenuTest : public testing_support::EngineFixture {
protected:
    FoodFridgeMenuTest() { game::registerGameTypes(); }
};

TEST_F(FoodFridgeMenuTest, CloseAnimatesThenHidesThePanelOnce) {
    engine::GameObject* p = world().createObject("Panel");
    auto* anim = p->addComponent<engine::Animator>();
    engine::AnimClip close;
    close.name = "close";
    close.duration = 0.3f;
    anim->addClip(close);
    anim->setTriggerClip("trigger", "close");
    auto* menu = p->addComponent<FoodFridgeMenu>();
    EXPECT_TRUE(menu->isOpen);
    EXPECT_EQ(menu->anim.get(), anim) << "the animator on its own object";

    menu->CloseUI();
    EXPECT_FALSE(menu->isOpen);
    EXPECT_EQ(anim->currentState(), "close");
    frames(10);
    menu->CloseUI();  // within the 0.3 s: nothing more
    // 10 + 9 = 19 frames at 1/60 s, one more than the 18 that the 0.3 s clip lasts.
    frames(9);
    EXPECT_FALSE(p->activeSelf());

    p->setActive(true);
    EXPECT_TRUE(menu->isOpen) << "open again each time it is shown";
    // A hide scheduled by the second press would fall at frame 28, only 9 frames after the panel
    // is shown again, so 30 frames would expose it.
    frames(30);
    EXPECT_TRUE(p->activeSelf()) << "the second press scheduled no close";
}

TEST_F(FoodFridgeMenuTest, GameScreenRunsTheListOfItsDirection) {
    engine::GameObject* g = world().createObject("Room");
    auto* screen = g->addComponent<GameScreen>();
    screen->ChangingScreen(true);  // empty lists: nothing happens
    int on = 0, off = 0;
    screen->OnActiveScreen.addListener(engine::Callback<>(std::function<void()>([&] { ++on; })));
    screen->OnDesactiveScreen.addListener(engine::Callback<>(std::function<void()>([&] { ++off; })));
    screen->OnDesactiveScreen.addListener(engine::Callback<>(std::function<void()>([&] { ++off; })));
    screen->ChangingScreen(true);
    screen->ChangingScreen(false);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 2);
}

}  // namespace
