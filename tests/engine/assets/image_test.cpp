/*
 * Checks that an image saved as PNG loads back with the same size and bytes, and that an absent
 * file, undecodable bytes and an image without content are refused.
 */
#include "engine/assets/image.hpp"

#include <gtest/gtest.h>

#include "engine/assets/temp_dir.hpp"

namespace {

TEST(Image, PngRoundTripKeepsEveryByteIncludingAlpha) {
    engine::Image image(3, 2);
    // The cast wraps at 256, and as 37 is odd the 24 bytes all differ, so swapped channels or
    // altered alpha would show.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 37 + 5);
    wobble_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(image.savePng(dir.path() / "out.png", &error)) << error;

    auto back = engine::Image::loadPng(dir.path() / "out.png", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels);
}

TEST(Image, BadInputFailsWithAReason) {
    wobble_test::TempDir dir;
    std::string error;
    EXPECT_FALSE(engine::Image::loadPng(dir.path() / "absent.png", &error));
    EXPECT_NE(error.find("absent.png"), std::string::npos);

    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'p', 'n', 'g'};
    // Cleared so the reason must come from decode, not from the load above.
    error.clear();
    EXPECT_FALSE(engine::Image::decode(garbage, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::Image().savePng(dir.path() / "empty.png", &error));
}

}  // namespace
