// A vertical list in a scroll view: drags move the content, pulling past an end gives less
// than the pointer moved and springs back, a flick coasts, and a drag that starts on a button
// in the list scrolls instead of clicking.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::ScrollRect;
using engine::Vec2;

class ScrollRectTest : public ui_testing::UiFixture {
protected:
    ScrollRectTest() {
        RectTransform* view = image("List", {0.5f, 0.5f}, {0, 0}, {400, 400});  // y 340..740
        view->gameObject().addComponent<engine::RectMask>();
        content = element("Content", {0.5f, 1}, {0, 0}, {400, 1200}, &view->gameObject());
        content->setPivot({0.5f, 1});
        content->setAnchoredPosition({0, 0});
        RectTransform* item = image("Item", {0.5f, 1}, {0, -100}, {300, 150}, &content->gameObject());
        item->gameObject().addComponent<engine::Button>()->onClick.addListener(engine::Callback<>([this] { ++clicks; }));
        scroll = view->gameObject().addComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
    }
    float y() const { return content->anchoredPosition().y; }
    // Press at `from`, move in steps to `to` (one step a frame), release there.
    void drag(Vec2 from, Vec2 to, int steps, bool release = true) {
        mouseDown(from);
        for (int i = 1; i <= steps; ++i) mouseMove(from + (to - from) * (static_cast<float>(i) / steps));
        if (release) mouseUp(to);
    }

    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollRectTest, DragScrollsAndDoesNotClickTheButtonItStartedOn) {
    // The item sits at y 490..640 of the screen: a tap on it clicks.
    mouseDown({960, 600});
    mouseUp({960, 600});
    EXPECT_EQ(clicks, 1);
    // Starting on it and dragging up by 300 scrolls the list instead.
    drag({960, 600}, {960, 900}, 15, false);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NEAR(y(), 280.f, 0.5f);  // the drag starts once past the threshold, 20 px in
    mouseUp({960, 900});
    EXPECT_EQ(clicks, 1);
    frames(300);
    EXPECT_GT(y(), 280.f);  // it coasted on
    EXPECT_LE(y(), 800.f + 0.5f);  // and came to rest no further than the end
    EXPECT_EQ(scroll->velocity(), Vec2(0, 0));
}

TEST_F(ScrollRectTest, PullingPastTheTopIsElasticAndSpringsBack) {
    drag({960, 500}, {960, 200}, 10, false);  // pulls the content down, past its top
    const float pulled = y();
    EXPECT_LT(pulled, -20.f);
    EXPECT_GT(pulled, -200.f);  // well short of the 300 the pointer went
    mouseUp({960, 200});
    frames(60);
    EXPECT_NEAR(y(), 0.f, 0.5f);
    EXPECT_FALSE(scroll->isDragging());
}

}  // namespace
