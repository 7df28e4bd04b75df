// Atlas pages read from their packed copies, and the PNG read instead whenever the copy is not
// the cook's own for this index: absent, from another cook, or damaged.
#include "engine/assets/page_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/image.hpp"
#include "engine/assets/temp_dir.hpp"
#include "engine/base/log.hpp"

namespace {

namespace fs = std::filesystem;

engine::Image picture(int w, int h, std::uint8_t seed) {
    engine::Image image(w, h);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return image;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!engine::packedPagesSupported()) GTEST_SKIP() << "this build reads PNG pages only";
        ASSERT_TRUE(png.savePng(pngFile));
        ASSERT_TRUE(engine::savePackedPage(packed, key, packFile));
    }
    /// Reads `file` as the game does; the pixels read, empty when it could not be read.
    std::vector<std::uint8_t> read(const fs::path& file, std::uint64_t k, fs::path* used = nullptr,
                                   std::string* error = nullptr) {
        std::vector<std::uint8_t> out;
        const fs::path got = engine::readAtlasPage(file, k, scratch, [&](int w, int h, const std::uint8_t* px) {
            out.assign(px, px + static_cast<std::size_t>(w) * h * 4);
        }, error);
        if (used) *used = got;
        return out;
    }

    wobble_test::TempDir dir;
    // Different pixels in the two files show which one was read.
    const engine::Image png = picture(5, 3, 1), packed = picture(5, 3, 2);
    const std::uint64_t key = engine::pagePixelKey(packed.width, packed.height, packed.pixels.data());
    const fs::path pngFile = dir.path() / "page0.png", packFile = engine::packedPagePath(pngFile);
    engine::PageScratch scratch;
};

TEST_F(PageFileTest, ThePackedCopyWithTheIndexKeyIsReadInsteadOfThePng) {
    EXPECT_EQ(packFile.filename(), "page0.pack");
    fs::path used;
    EXPECT_EQ(read(pngFile, key, &used), packed.pixels);
    EXPECT_EQ(used, packFile);
    // Named directly (as the bare start is given it), with its key or with any.
    EXPECT_EQ(read(packFile, key), packed.pixels);
    EXPECT_EQ(read(packFile, 0), packed.pixels);
    // One scratch serves pages of any size one after another.
    const engine::Image big = picture(40, 30, 3);
    ASSERT_TRUE(engine::savePackedPage(big, 9, dir.path() / "big.pack"));
    EXPECT_EQ(read(dir.path() / "big.pack", 9), big.pixels);
    EXPECT_EQ(read(packFile, key), packed.pixels);
}

TEST_F(PageFileTest, ThePngIsReadWhenTheCopyIsNotThisCooksOwn) {
    const std::string whole = bytesOf(packFile);
    struct Case {
        const char* what;
        std::uint64_t indexKey;
        std::string copy;  // "" = no copy
        bool warns;
    };
    const Case cases[] = {
        {"no key in the index", 0, whole, false},
        {"no copy", key, "", false},
        {"a copy from another cook", key + 1, whole, false},
        {"a copy cut short", key, whole.substr(0, whole.size() - 3), true},
        {"a copy longer than it says", key, whole + "x", true},
        {"a copy with its pixels spoilt", key, whole.substr(0, 32) + std::string(whole.size() - 32, '\xff'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(packFile);
        if (!c.copy.empty()) std::ofstream(packFile, std::ios::binary) << c.copy;
        engine::LogCapture log;
        fs::path used;
        EXPECT_EQ(read(pngFile, c.indexKey, &used), png.pixels);
        EXPECT_EQ(used, pngFile);
        EXPECT_EQ(log.contains("page0.pack"), c.warns);
    }
}

TEST_F(PageFileTest, APackedFileNamedDirectlyFailsWithAReason) {
    std::string error;
    fs::path used = "x";
    EXPECT_TRUE(read(packFile, key + 1, &used, &error).empty());
    EXPECT_TRUE(used.empty());
    EXPECT_NE(error.find("another cook"), std::string::npos) << error;

    const std::string whole = bytesOf(packFile);
    std::ofstream(packFile, std::ios::binary) << whole.substr(0, whole.size() - 1);
    EXPECT_TRUE(read(packFile, 0, nullptr, &error).empty());
    EXPECT_NE(error.find("cut short"), std::string::npos) << error;

    std::ofstream(packFile, std::ios::binary) << "not a page at all, not even close";
    EXPECT_TRUE(read(packFile, 0, nullptr, &error).empty());
    EXPECT_NE(error.find("not a packed page"), std::string::npos) << error;

    EXPECT_TRUE(read(dir.path() / "absent.pack", 0, nullptr, &error).empty());
    EXPECT_NE(error.find("absent.pack"), std::string::npos) << error;
}

TEST(PagePixelKey, TellsPixelsAndSizesApart) {
    const engine::Image a = picture(4, 4, 1);
    engine::Image b = a;
    b.pixels.back() ^= 1;
    const auto key = [](const engine::Image& i) { return engine::pagePixelKey(i.width, i.height, i.pixels.data()); };
    EXPECT_NE(key(a), key(b));
    EXPECT_NE(engine::pagePixelKey(8, 2, a.pixels.data()), key(a));  // same bytes, another shape
    EXPECT_NE(key(a), 0u);  // 0 means "no key" in the index
}

}  // namespace
