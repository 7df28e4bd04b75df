/*
 * Checks text rendering through the bitmaps it produces: their size, colour, line layout, caching
 * and behaviour on unusual input. Tests adjust a TextStyle, render or measure a string, and
 * inspect either the reported metrics or the alpha bytes, where two helpers look for ink. Exact
 * glyph shapes are not compared, so the expectations are mostly bounds and relations between two
 * renderings.
 */
#include "engine/platform/font_rasterizer.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// Starts at byte 3 and steps by 4 to visit just the alpha of each RGBA pixel; any non-zero
// coverage counts as ink.
int inkedPixels(const TextBitmap& b) {
    int n = 0;
    for (std::size_t i = 3; i < b.rgba.size(); i += 4) n += b.rgba[i] > 0;
    return n;
}

// Leftmost column with ink in rows [y0, y1).
int firstInkColumn(const TextBitmap& b, int y0, int y1) {
    // Columns form the outer loop, so the first hit is the leftmost. In a bitmap 10 wide, the
    // alpha of x = 2, y = 1 is at (10 + 2) * 4 + 3 = 51.
    for (int x = 0; x < b.width; ++x)
        for (int y = y0; y < y1; ++y)
            if (b.rgba[(static_cast<std::size_t>(y) * b.width + x) * 4 + 3] > 0) return x;
    return -1;
}

// Each test gets a new fixture, so the cache counts start afresh and style changes do not carry
// over.
class FontRasterizerTest : public ::testing::Test {
protected:
    FontRasterizer fonts;
    TextStyle style;
};

TEST_F(FontRasterizerTest, RendersColouredPixelsWithTheSizeMeasured) {
    style.color = {255, 216, 58, 255};
    const auto b = fonts.render("Wobble 123", style);
    ASSERT_GT(b->width, 0);
    EXPECT_EQ(b->lineCount, 1);
    EXPECT_GT(b->baseline, 0);
    EXPECT_LE(b->baseline, b->height);
    EXPECT_EQ(b->rgba.size(), static_cast<std::size_t>(b->width) * b->height * 4);
    EXPECT_GT(inkedPixels(*b), 100);
    EXPECT_EQ(glm::ivec2(b->width, b->height), fonts.measure("Wobble 123", style));
    // Colour is straight: every pixel carries the text colour, coverage lives in alpha.
    EXPECT_EQ(b->rgba[0], 255);
    EXPECT_EQ(b->rgba[1], 216);
    EXPECT_EQ(b->rgba[2], 58);
}

TEST_F(FontRasterizerTest, WrapsAtSpacesAndNewlinesWithinTheWidth) {
    const std::string text = "the quick brown fox jumps over the lazy dog";
    // Rendered before wrapWidth is set, to give the unwrapped width for comparison.
    const auto one = fonts.render(text, style);
    style.wrapWidth = 300;
    const auto wrapped = fonts.render(text, style);
    EXPECT_GT(wrapped->lineCount, 2);
    EXPECT_EQ(wrapped->height, wrapped->lineCount * wrapped->lineHeight);
    EXPECT_LE(wrapped->width, 300);
    EXPECT_LT(wrapped->width, one->width);
    for (const std::string& line : fonts.wrapLines(text, style)) {
        EXPECT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    // A fresh style keeps the 300 pixel limit out of this check. The doubled newline must yield an
    // empty line, not vanish.
    EXPECT_EQ(fonts.wrapLines("a\nb\n\nc", TextStyle{}), (std::vector<std::string>{"a", "b", "", "c"}));
    // A word wider than the box is broken between letters instead of overflowing.
    style.wrapWidth = 60;
    const auto lines = fonts.wrapLines("Supercalifragilistic", style);
    EXPECT_GT(lines.size(), 2u);
    EXPECT_LE(fonts.measure("Supercalifragilistic", style).x, 60);
}

TEST_F(FontRasterizerTest, AlignsLinesWithinTheWidestOne) {
    const std::string text = "a long first line\nhi";
    auto column = [&](TextAlign a) {
        style.align = a;
        const auto b = fonts.render(text, style);
        // Scans only the second line, "hi", because the longer first line sets the bitmap width
        // and leaves no slack to show alignment.
        return firstInkColumn(*b, b->lineHeight, b->height);
    };
    const int left = column(TextAlign::Left), centre = column(TextAlign::Center), right = column(TextAlign::Right);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
}

TEST_F(FontRasterizerTest, CachesPerStringAndStyle) {
    const auto a = fonts.render("x05", style);
    const auto b = fonts.render("x05", style);
    // Equal addresses prove that the second call returned the cached bitmap, not an identical new
    // one.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(fonts.cacheHits(), 1u);
    style.pixelSize = 64;
    EXPECT_NE(fonts.render("x05", style).get(), a.get());
    EXPECT_EQ(fonts.cacheEntries(), 2u);
}

TEST(FontRasterizer, CacheStaysWithinItsBudget) {
    FontRasterizer fonts(FontRasterizer::kFallbackFont, 64 * 1024);
    const TextStyle style;
    const auto kept = fonts.render("0", style);
    // The first pass asks for "0" again, so the loop covers 200 distinct strings in total; fewer
    // than 200 entries afterwards means some were evicted.
    for (int i = 0; i < 200; ++i) fonts.render(std::to_string(i * 7919), style);
    EXPECT_LT(fonts.cacheEntries(), 200u);
    EXPECT_GT(inkedPixels(*kept), 0);  // a bitmap handed out stays valid after eviction
}

TEST_F(FontRasterizerTest, FallsBackForMissingGlyphsAndSurvivesBadInput) {
    // Quicksand has no heart; without the fallback it would draw an empty box or nothing.
    const auto heart = fonts.render("\xE2\x99\xA5", style);
    ASSERT_GT(heart->width, 0);
    TextStyle dejaVu = style;
    dejaVu.fontPath = FontRasterizer::kFallbackFont;
    // Matching ink counts show that the default style drew the same heart as the fallback font
    // chosen directly.
    EXPECT_EQ(inkedPixels(*heart), inkedPixels(*fonts.render("\xE2\x99\xA5", dejaVu)));
    // A hex escape swallows every hex digit after it; the n, s and ? following these escapes are
    // not hex digits, so the literal needs no splitting.
    EXPECT_GT(inkedPixels(*fonts.render("Canci\xC3\xB3n \xC2\xBFs\xC3\xAD?", style)), 0);
    EXPECT_GT(fonts.render("ok \xFF\xFE broken", style)->width, 0);  // invalid UTF-8 shows as U+FFFD

    EXPECT_EQ(fonts.render("", style)->width, 0);
    LogCapture log;
    style.fontPath = "/nonexistent/font.ttf";
    EXPECT_GT(fonts.render("still drawn", style)->width, 0);  // with the fallback face
    style.pixelSize = 0;
    EXPECT_EQ(fonts.measure("nothing", style), glm::ivec2(0, 0));
}

}  // namespace
}  // namespace engine
