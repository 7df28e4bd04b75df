// The UI ray-cast: hits and misses, elements scaled to z = 0, raycastTarget, masks, groups,
// and which element is on top (hierarchy order inside a canvas, then canvas order).
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/ui_raycast.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::UiRaycast;
using engine::Vec2;

class UiRaycastTest : public ui_testing::UiFixture {
protected:
    std::string top(Vec2 p) {
        GameObject* g = UiRaycast::topmost(world(), p);
        return g ? g->name() : "-";
    }
};

TEST_F(UiRaycastTest, HitsTheTopmostElementUnderThePoint) {
    image("Back", {0.5f, 0.5f}, {0, 0}, {400, 400});
    image("Front", {0.5f, 0.5f}, {100, 0}, {200, 200});  // later sibling: drawn on top
    RectTransform* flat = image("Flat", {0, 0}, {300, 300}, {200, 200});
    flat->gameObject().transform().setLocalScale({1.2f, 1.2f, 0});  // as the minigame home button
    RectTransform* turned = image("Turned", {1, 1}, {-300, -300}, {200, 200});
    turned->gameObject().transform().setLocalEulerAngles({0, 0, 45});
    RectTransform* label = image("Label", {0, 1}, {300, -300}, {200, 200});
    label->gameObject().getComponent<engine::UiImage>()->raycastTarget = false;
    screen(1280, 720);  // hit tests follow the layout on any screen

    const float k = 2.f / 3.f;
    struct Case {
        Vec2 referencePoint;  // at the 1920x1080 reference
        const char* want;
    };
    const Case cases[] = {
        {{860, 540}, "Back"},
        {{1060, 540}, "Front"},
        {{1200, 540}, "-"},           // right of both
        {{300 + 115, 300 + 115}, "Flat"},  // inside only once scaled by 1.2 in x and y
        {{1620, 780 + 135}, "Turned"},     // a corner of the diamond, outside the unturned square
        {{1620 + 95, 780 + 95}, "-"},      // a corner of the unturned square, outside the diamond
        {{300, 780}, "-"},                 // the label does not take the ray-cast
    };
    for (const Case& c : cases) EXPECT_EQ(top(c.referencePoint * k), c.want) << c.referencePoint.x << "," << c.referencePoint.y;
    EXPECT_TRUE(UiRaycast::isPointerOverUi(world(), Vec2(860, 540) * k));
    EXPECT_FALSE(UiRaycast::isPointerOverUi(world(), Vec2(1200, 540) * k));
}

TEST_F(UiRaycastTest, MasksGroupsAndCanvasOrderDecide) {
    // A list viewport that clips a long child.
    RectTransform* view = image("View", {0.5f, 0.5f}, {0, 0}, {200, 200});
    view->gameObject().addComponent<engine::RectMask>();
    image("Item", {0.5f, 0.5f}, {0, 0}, {200, 600}, &view->gameObject());
    // A hidden group over the left of the screen.
    RectTransform* group = element("Group", {0, 0.5f}, {200, 0}, {300, 300});
    group->gameObject().addComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    image("Blocked", {0.5f, 0.5f}, {0, 0}, {300, 300}, &group->gameObject());
    // A second canvas above the first over the right of the screen.
    GameObject* upper = world().createObject("Upper canvas");
    upper->addComponent<engine::Canvas>()->setSortingOrder(5);
    image("Over", {1, 0.5f}, {-200, 0}, {300, 300}, upper);
    image("Under", {1, 0.5f}, {-200, 0}, {300, 300});

    EXPECT_EQ(top({960, 560}), "Item");
    EXPECT_EQ(top({960, 780}), "-");  // the item goes on there, but the mask cuts it off
    EXPECT_EQ(top({200, 540}), "-");
    EXPECT_EQ(top({1720, 540}), "Over");
    upper->getComponent<engine::Canvas>()->setSortingOrder(-5);
    EXPECT_EQ(top({1720, 540}), "Under");
    const auto all = UiRaycast::raycastAll(world(), {1720, 540});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].object->name(), "Over");
}

}  // namespace
