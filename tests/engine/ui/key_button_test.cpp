// A key presses a UI button: once each time it goes down, looking pressed while held, and never
// a button that is hidden or switched off.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/key_button.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

class KeyButtonTest : public ui_testing::UiFixture {
protected:
    KeyButtonTest() {
        RectTransform* rt = image("Chop", {0.5f, 0.5f}, {0, 0}, {300, 300});
        button = rt->gameObject().addComponent<engine::Button>();
        button->onClick.addListener(engine::Callback<>([this] { ++clicks; }));
        key = rt->gameObject().addComponent<engine::KeyButton>();
        key->key = "Left";
    }
    void press(bool down) {
        down ? input().keyDown("Left") : input().keyUp("Left");
        frames(1);
    }
    engine::Button* button = nullptr;
    engine::KeyButton* key = nullptr;
    int clicks = 0;
};

TEST_F(KeyButtonTest, EachKeyDownClicksOnceAndShowsThePressWhileHeld) {
    press(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->isPressed());
    frames(10);  // holding is not pressing again
    EXPECT_EQ(clicks, 1);
    press(false);
    EXPECT_FALSE(button->isPressed());
    press(true);
    press(false);
    EXPECT_EQ(clicks, 2);
    input().keyDown("Right");
    frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(KeyButtonTest, AHiddenOrSwitchedOffButtonIgnoresTheKey) {
    button->interactable = false;
    press(true);
    press(false);
    EXPECT_EQ(clicks, 0);
    button->interactable = true;

    // Hidden while the key is held: the pressed look goes, and the key does nothing after.
    press(true);
    EXPECT_EQ(clicks, 1);
    button->gameObject().setActive(false);
    EXPECT_FALSE(button->isPressed());
    press(false);
    press(true);
    EXPECT_EQ(clicks, 1);
    press(false);
    button->gameObject().setActive(true);
    press(true);
    EXPECT_EQ(clicks, 2);

    // Another object's key button can press it too.
    press(false);
    engine::GameObject* other = world().createObject("Keys");
    auto* second = other->addComponent<engine::KeyButton>();
    second->key = "Space";
    second->button = button;
    input().keyDown("Space");
    frames(1);
    EXPECT_EQ(clicks, 3);
}

}  // namespace
