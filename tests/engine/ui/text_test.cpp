// UI text: wrapping at the rect's width, best fit, and the world text beside it.
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "engine/ui/text_render_cache.hpp"
#include "engine/ui/world_text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Text;

class TextTest : public ui_testing::UiFixture {
protected:
    // Font size, wrapping and best fit stay at their defaults; `size` is in reference units.
    Text* label(const char* s, engine::Vec2 size) {
        RectTransform* rt = element("Label", {0.5f, 0.5f}, {0, 0}, size);
        auto* t = rt->gameObject().addComponent<Text>();
        t->setText(s);
        return t;
    }
};

TEST_F(TextTest, WrapsAtTheRectWidthUnlessTold) {
    Text* t = label("Feed the pet a big red apple", {300, 400});
    const int wrapped = t->lineCount();
    EXPECT_GE(wrapped, 3);
    EXPECT_LE(t->shownSize().x, 300.f);
    t->wrap = false;
    EXPECT_EQ(t->lineCount(), 1);
    EXPECT_GT(t->shownSize().x, 300.f);
    t->setText("one\ntwo");
    EXPECT_EQ(t->lineCount(), 2);  // line breaks hold without wrapping

    // On a smaller screen the canvas scales down and the text takes the same lines.
    t->wrap = true;
    // The first text comes back so that its line count can be compared with `wrapped`. The width
    // limit stays 300 although the rect is now 200 pixels wide, because `shownSize()` is in
    // reference units.
    t->setText("Feed the pet a big red apple");
    screen(1280, 720);
    EXPECT_EQ(t->lineCount(), wrapped);
    EXPECT_LE(t->shownSize().x, 300.f);
}

// The same label is measured with a short and then a long text, so the chosen size has to follow
// `setText()` without a frame in between. One unit of slack is allowed on each side of the rect.
TEST_F(TextTest, BestFitShrinksLongTextIntoItsRect) {
    Text* t = label("Coins", {400, 120});
    t->bestFit = true;
    t->minSize = 10;
    t->maxSize = 90;
    const int shortSize = t->shownFontSize();
    t->setText("Coins for every rock you break");
    const int longSize = t->shownFontSize();
    EXPECT_LT(longSize, shortSize);
    EXPECT_GE(longSize, 10);
    EXPECT_LE(t->shownSize().y, 120.f + 1.f);
    EXPECT_LE(t->shownSize().x, 400.f + 1.f);
}

TEST_F(TextTest, TextTexturesAreSharedPerStringAndSize) {
    Text* a = label("x05", {200, 100});
    Text* b = label("x05", {200, 100});
    b->color = engine::Color(1, 0, 0, 1);  // colour is a tint: same texture
    engine::UiMesh ma, mb;
    a->buildMesh(ma);
    b->buildMesh(mb);
    ASSERT_NE(ma.texture, nullptr);
    EXPECT_EQ(ma.texture, mb.texture);
    b->fontSize = 60;
    // `mb` is reused, so it is emptied first and its texture then comes from the second build.
    mb.clear();
    b->buildMesh(mb);
    EXPECT_NE(ma.texture, mb.texture);

    auto* w = world().createObject("Price")->addComponent<engine::WorldText>();
    w->setText("x05");
    w->wrapWidth = 1.6f;
    // The text changes after the wrap width is set, and the line count and bounds must both
    // reflect the new string: "five coins" breaks at its space to stay within 1.6 world units.
    w->setText("five coins");
    EXPECT_EQ(w->lineCount(), 2);
    const engine::Bounds box = w->bounds();
    EXPECT_LE(box.size().x, 1.6f + 0.01f);
    EXPECT_GT(box.size().y, 0.f);
}

}  // namespace
