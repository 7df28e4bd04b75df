// Anchoring on screens of two sizes under a canvas scaled to the 1920x1080 reference, and the
// Transform staying the truth for tweens and code that move an element.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

class RectTransformTest : public ui_testing::UiFixture {};

void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

TEST_F(RectTransformTest, AnchorsPlaceElementsOnTwoScreenSizes) {
    // Top-right corner, 20 by 30 in from the edges.
    RectTransform* corner = element("Corner", {1, 1}, {-20, -30}, {200, 100});
    corner->setPivot({1, 1});
    // Stretched over the canvas with margins.
    RectTransform* stretch = element("Stretch", {0, 0}, {0, 0}, {0, 0});
    stretch->setAnchorMax({1, 1});
    stretch->setOffsetMin({10, 20});
    stretch->setOffsetMax({-30, -40});
    // Centred, moved right.
    RectTransform* centre = element("Centre", {0.5f, 0.5f}, {100, 0}, {100, 100});
    // Bottom middle of a centred panel, lifted by 10.
    RectTransform* panel = element("Panel", {0.5f, 0.5f}, {0, 0}, {800, 400});
    RectTransform* child = element("Child", {0.5f, 0}, {0, 10}, {100, 50}, &panel->gameObject());
    child->setPivot({0.5f, 0});
    child->gameObject().transform().setLocalScale({1, 1, 0});  // z = 0 changes nothing in 2D

    struct Case {
        int w, h;
        Rect corner, stretch, centre, child;
    };
    const float k = 2.f / 3.f;  // 1280x720 against the 1920 reference width
    const Case cases[] = {
        {1920, 1080, {1700, 950, 200, 100}, {10, 20, 1880, 1020}, {1010, 490, 100, 100}, {910, 350, 100, 50}},
        {1280, 720,
         {1280 - 220 * k, 720 - 130 * k, 200 * k, 100 * k},
         {10 * k, 20 * k, 1280 - 40 * k, 720 - 60 * k},
         {640 + 50 * k, 360 - 50 * k, 100 * k, 100 * k},
         {640 - 50 * k, 360 - 190 * k, 100 * k, 50 * k}},
    };
    for (const Case& c : cases) {
        screen(c.w, c.h);
        SCOPED_TRACE(c.w);
        expectRect(corner->worldRect(), c.corner, "corner");
        expectRect(stretch->worldRect(), c.stretch, "stretch");
        expectRect(centre->worldRect(), c.centre, "centre");
        expectRect(child->worldRect(), c.child, "child of the panel");
        EXPECT_EQ(corner->anchoredPosition(), Vec2(-20, -30));
    }
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPositionAndSurvivesAResize) {
    RectTransform* button = element("Button", {1, 0}, {-100, 100}, {120, 120});
    button->refreshLayout();
    engine::Transform& t = button->gameObject().transform();
    t.setLocalPosition(t.localPosition() + Vec3(-50, 25, 0));  // as a tween of the Transform would
    EXPECT_EQ(button->anchoredPosition(), Vec2(-150, 125));

    screen(1280, 720);
    const Rect r = button->worldRect();
    const float k = 2.f / 3.f;
    EXPECT_NEAR(r.x + r.width * 0.5f, 1280 - 150 * k, 0.01f);
    EXPECT_NEAR(r.y + r.height * 0.5f, 125 * k, 0.01f);

    button->setAnchoredPosition({-100, 100});
    EXPECT_EQ(button->anchoredPosition(), Vec2(-100, 100));
    EXPECT_NEAR(button->worldRect().x + 60 * k, 1280 - 100 * k, 0.01f);
}

}  // namespace
