/*
 * Checks the rectangle packer, and the two pixel helpers that fill padding and transparent
 * neighbours. The packing tests hand their sizes, options and result to expectValidPacking, which
 * checks the rules of a valid layout rather than exact positions, so a different but correct
 * arrangement still passes. The helper tests work on tiny images and read single pixels through
 * px.
 */
#include "engine/assets/atlas_packer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using engine::Image;
using engine::PackOptions;
using engine::PackResult;
using engine::PackSize;

// Every rect, padding included, inside its page and clear of every other rect on that page.
void expectValidPacking(const std::vector<PackSize>& sizes, const PackResult& r, const PackOptions& o) {
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.placements.size(), sizes.size());
    // Placements give the sprite's own corner; the padding lies outside it, so it is subtracted on
    // the left and top and added on the right and bottom.
    const int p = o.padding;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& a = r.placements[i];
        ASSERT_GE(a.page, 0);
        ASSERT_LT(a.page, static_cast<int>(r.pages.size()));
        const PackSize page = r.pages[a.page];
        EXPECT_LE(page.width, o.maxPageSize);
        EXPECT_LE(page.height, o.maxPageSize);
        EXPECT_GE(a.x - p, 0) << i;
        EXPECT_GE(a.y - p, 0) << i;
        EXPECT_LE(a.x + sizes[i].width + p, page.width) << i;
        EXPECT_LE(a.y + sizes[i].height + p, page.height) << i;
        for (std::size_t j = i + 1; j < sizes.size(); ++j) {
            const auto& b = r.placements[j];
            if (a.page != b.page) continue;
            // Both rects bring their own padding, so neighbours need a gap of 2 * p on at least
            // one axis.
            const bool apart = a.x + sizes[i].width + p <= b.x - p || b.x + sizes[j].width + p <= a.x - p ||
                               a.y + sizes[i].height + p <= b.y - p || b.y + sizes[j].height + p <= a.y - p;
            EXPECT_TRUE(apart) << "rects " << i << " and " << j << " overlap";
        }
    }
}

TEST(AtlasPacker, MixedSizesPackWithoutOverlapAndRepeatably) {
    std::vector<PackSize> sizes{{32, 32}, {300, 260}, {320, 280}, {1920, 1080}, {90, 90}, {90, 90}, {1, 1}};
    unsigned seed = 7;  // a fixed spread of sizes like a room's worth of items
    for (int i = 0; i < 150; ++i) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every run.
        // Widths fall in 8 to 407 and heights in 8 to 307, the latter from higher bits so that
        // they do not simply follow the width.
        seed = seed * 1103515245u + 12345u;
        sizes.push_back({static_cast<int>(8 + seed % 400), static_cast<int>(8 + (seed >> 9) % 300)});
    }
    const PackOptions options{2048, 2};
    const PackResult first = engine::packRects(sizes, options);
    expectValidPacking(sizes, first, options);

    const PackResult again = engine::packRects(sizes, options);
    // The same input must give the same layout, rect by rect.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(first.placements[i].page, again.placements[i].page);
        EXPECT_EQ(first.placements[i].x, again.placements[i].x);
        EXPECT_EQ(first.placements[i].y, again.placements[i].y);
    }
}

TEST(AtlasPacker, OverflowOpensNewPagesAndTrimsTheLast) {
    // Four 1000 px squares fill a 2048 page; the fifth needs a page of its own, trimmed to 1024.
    const std::vector<PackSize> sizes(5, PackSize{1000, 1000});
    const PackOptions options{2048, 2};
    const PackResult r = engine::packRects(sizes, options);
    expectValidPacking(sizes, r, options);
    ASSERT_EQ(r.pages.size(), 2u);
    // With padding each square takes 1004 px: two abreast use 2008 of 2048 and a third would not
    // fit, hence four to a page.
    EXPECT_EQ(r.pages[0].width, 2048);
    EXPECT_EQ(r.pages[1].width, 1024);
    EXPECT_EQ(r.pages[1].height, 1024);
}

TEST(AtlasPacker, RefusesWhatCannotFitAndNamesIt) {
    // 2045 + 2 * 2 = 2049 is one pixel too wide, 4000 is far too tall, and a width of 0 is refused
    // as well.
    for (PackSize bad : {PackSize{2045, 10}, PackSize{10, 4000}, PackSize{0, 10}}) {
        // The bad rect comes second, so failed has to be its index, 1, and not just 0.
        const std::vector<PackSize> sizes{{10, 10}, bad};
        const PackResult r = engine::packRects(sizes, {2048, 2});
        EXPECT_FALSE(r.ok()) << bad.width << "x" << bad.height;
        EXPECT_EQ(r.failed, 1);
    }
    // Exactly a page including padding still fits.
    const std::vector<PackSize> exact{{2044, 2044}};
    // 2044 + 2 * 2 = 2048.
    expectValidPacking(exact, engine::packRects(exact, {2048, 2}), {2048, 2});
}

// Copies one RGBA pixel out as an array, so that EXPECT_EQ compares all four channels at once.
std::array<std::uint8_t, 4> px(const Image& image, int x, int y) {
    std::array<std::uint8_t, 4> out{};
    std::memcpy(out.data(), image.at(x, y), 4);
    return out;
}

TEST(AtlasPacker, BlitExtrudesEdgePixelsIntoThePadding) {
    Image sprite(2, 2);
    const std::array<std::uint8_t, 4> colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 128}};
    // Row by row: i = 1 is the top right pixel, i = 2 the bottom left.
    for (int i = 0; i < 4; ++i) std::memcpy(sprite.at(i % 2, i / 2), colours[i].data(), 4);

    Image page(8, 8);
    // The 2x2 sprite lands on 2..3 and its padding widens that to 0..5 on both axes, so 6 is the
    // first untouched column and row.
    engine::blitExtruded(page, sprite, 2, 2, 2);
    EXPECT_EQ(px(page, 2, 2), colours[0]);
    EXPECT_EQ(px(page, 3, 3), colours[3]);
    EXPECT_EQ(px(page, 0, 0), colours[0]);  // corner fills from the corner pixel
    EXPECT_EQ(px(page, 5, 0), colours[1]);
    EXPECT_EQ(px(page, 0, 5), colours[2]);
    EXPECT_EQ(px(page, 5, 5), colours[3]);
    EXPECT_EQ(px(page, 3, 1), colours[1]);  // top edge repeats upward
    EXPECT_EQ(px(page, 6, 6), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));  // beyond the padding stays clear
}

TEST(AtlasPacker, BleedColoursTransparentNeighboursButKeepsThemInvisible) {
    // One opaque white pixel at the left; the other four stay at zero.
    Image image(5, 1);
    std::memcpy(image.at(0, 0), std::array<std::uint8_t, 4>{255, 255, 255, 255}.data(), 4);
    // Each pass carries the colour one pixel further and leaves alpha at 0, so two passes reach x
    // = 2 but not x = 3.
    engine::bleedIntoTransparent(image, 2);
    EXPECT_EQ(px(image, 1, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(px(image, 2, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(px(image, 3, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));  // two passes reach two pixels
}

}  // namespace
