// Buttons fire on a release inside a press that began on them; the press shows (tint, scale)
// only while the pointer is on the button.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/pointer_events.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Button;
using engine::Vec2;

class ButtonTest : public ui_testing::UiFixture {
protected:
    ButtonTest() {
        RectTransform* rt = image("Play", {0.5f, 0.5f}, {0, 0}, {300, 150});
        button = rt->gameObject().addComponent<Button>();
        button->onClick.addListener(engine::Callback<>([this] { ++clicks; }));
        graphic = rt->gameObject().getComponent<engine::UiImage>();
    }
    Button* button = nullptr;
    engine::UiImage* graphic = nullptr;
    int clicks = 0;
    const Vec2 inside{1000, 560}, outside{1400, 560};
};

TEST_F(ButtonTest, ReleaseInsideClicksAndSlidingOffDoesNot) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;  // while held, after the press at `inside`
        Vec2 release;
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {}, {1010, 555}, 1},
        {"slide off and release outside", {{1200, 560}, {1400, 560}}, {1400, 560}, 0},
        {"slide off and back on", {{1400, 560}, {990, 560}}, {990, 560}, 1},
    };
    for (const Case& c : cases) {
        clicks = 0;
        mouseDown(inside);
        EXPECT_TRUE(button->isPressed()) << c.name;
        EXPECT_EQ(clicks, 0) << c.name << ": nothing fires on the press";
        for (Vec2 m : c.moves) mouseMove(m);
        mouseUp(c.release);
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(button->isPressed()) << c.name;
    }
    // A press that begins elsewhere and is released on the button is no click either.
    clicks = 0;
    mouseDown(outside);
    mouseMove(inside);
    mouseUp(inside);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, PressedFeedbackFollowsThePointerAndSettlesBack) {
    mouseDown(inside);
    frames(10);
    EXPECT_NEAR(button->transform().localScale().x, button->pressedScale, 1e-4f);
    EXPECT_EQ(graphic->tint(), button->pressedColor);
    mouseMove(outside);  // slid off: back to rest while still held
    frames(10);
    EXPECT_EQ(button->transform().localScale(), engine::Vec3(1, 1, 1));
    EXPECT_EQ(graphic->tint(), button->normalColor);
    mouseUp(outside);

    button->interactable = false;
    mouseDown(inside);
    frames(10);
    mouseUp(inside);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->transform().localScale(), engine::Vec3(1, 1, 1));
    EXPECT_EQ(graphic->tint(), button->disabledColor);
}

// Pointer events reach handlers on the element and its parents in the documented order.
struct Recorder : engine::Component, engine::IPointerDownHandler, engine::IPointerUpHandler,
                  engine::IPointerClickHandler, engine::IPointerEnterHandler, engine::IPointerExitHandler {
    std::string* log = nullptr;
    void onUiPointerDown(const engine::UiPointerEvent&) override { *log += "down "; }
    void onUiPointerUp(const engine::UiPointerEvent&) override { *log += "up "; }
    void onUiPointerClick(const engine::UiPointerEvent&) override { *log += "click "; }
    void onUiPointerEnter(const engine::UiPointerEvent&) override { *log += "enter "; }
    void onUiPointerExit(const engine::UiPointerEvent&) override { *log += "exit "; }
};

TEST_F(ButtonTest, TouchEntersOnPressAndExitsOnRelease) {
    std::string log;
    RectTransform* icon = image("Icon", {0, 0}, {300, 300}, {200, 200});
    icon->gameObject().addComponent<Recorder>()->log = &log;
    input().setMousePresent(false);
    input().touchDown(1, {300, 300});
    frames(1);
    input().touchUp(1, {305, 300});
    frames(2);
    EXPECT_EQ(log, "enter down up click exit ");
}

}  // namespace

namespace {

// The ray-cast only runs when the pointer presses, releases or moves; a still mouse must still
// move on to what lies under it once the element it was over goes away.
TEST_F(ButtonTest, AStillMouseMovesOnWhenTheHoveredElementGoesAway) {
    for (const bool destroyIt : {false, true}) {
        SCOPED_TRACE(destroyIt ? "destroyed" : "deactivated");
        std::string back, front;
        RectTransform* below = image(destroyIt ? "BelowD" : "Below", {0, 0}, {300, 300}, {200, 200});
        below->gameObject().addComponent<Recorder>()->log = &back;
        RectTransform* above = image(destroyIt ? "AboveD" : "Above", {0, 0}, {300, 300}, {100, 100});
        above->gameObject().addComponent<Recorder>()->log = &front;
        mouseMove({900, 900});
        mouseMove({300, 300});
        frames(2);
        EXPECT_EQ(front, "enter ");
        EXPECT_EQ(back, "");
        if (destroyIt) {
            world().destroy(&above->gameObject());
        } else {
            above->gameObject().setActive(false);
        }
        frames(2);
        EXPECT_EQ(back, "enter ");
        world().destroy(&below->gameObject());
        if (!destroyIt) world().destroy(&above->gameObject());
        frames(1);
    }
}

}  // namespace
