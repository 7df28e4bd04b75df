/*
 * Checks the atlas index first on small JSON texts, parsed from memory or loaded from a temporary
 * folder, then on the atlas the build cooked. The fixture tests cover lookup, the fallback sprite,
 * page paths and keys, and the refusal of malformed input with a reason. The cooked test walks the
 * art folder and compares it with the loaded index, goes on from the index to the page files on
 * disk, and ends by comparing sprites in pairs for overlap. It reads the build's output, so the
 * cook has to run first.
 */
#include "engine/assets/atlas_index.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/assets/image.hpp"
#include "engine/assets/page_file.hpp"
#include "engine/assets/temp_dir.hpp"
#include "engine/base/log.hpp"

namespace {

using engine::AtlasIndex;
using engine::SpriteInfo;

// Only the second page carries a key, so one text covers pages with and without one. The coin
// takes its whole 64 px page: 2 px of padding, 60 of sprite, 2 of padding.
constexpr const char* kFixture = R"({
  "version": 1,
  "pages": [{"file": "page0.png", "width": 256, "height": 128},
            {"file": "page1.png", "width": 64, "height": 64, "key": "00ff00aa11bb22cc"}],
  "sprites": {
    "__missing": {"page": 0, "rect": [2, 2, 32, 32], "pivot": [0.5, 0.5], "ppu": 100},
    "pet/body": {"page": 0, "rect": [38, 2, 150, 120], "pivot": [0.5, 0.0], "ppu": 100},
    "ui/coin": {"page": 1, "rect": [2, 2, 60, 60], "pivot": [0.5, 0.5], "ppu": 200}
  }
})";

TEST(AtlasIndex, FindsSpritesOfAFixtureIndex) {
    std::string error;
    auto index = AtlasIndex::parse(kFixture, "/cooked/atlas", &error);
    ASSERT_TRUE(index) << error;

    const SpriteInfo* body = index->find("pet/body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->page, 0);
    EXPECT_EQ(body->x, 38);
    EXPECT_EQ(body->y, 2);
    EXPECT_EQ(body->w, 150);
    EXPECT_EQ(body->h, 120);
    EXPECT_FLOAT_EQ(body->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(body->pivot.y, 0.0f);

    const SpriteInfo* coin = index->find("ui/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->page, 1);
    EXPECT_FLOAT_EQ(coin->ppu, 200.0f);
    // Page files are named relative to the folder given to parse, which is joined on here.
    EXPECT_EQ(index->pagePath(1), std::filesystem::path("/cooked/atlas/page1.png"));
    EXPECT_EQ(index->pageKey(1), 0x00ff00aa11bb22ccull);  // all 64 bits, which a JSON number would not keep
    // A page without a "key" field reports 0, the value that stands for no key.
    EXPECT_EQ(index->pageKey(0), 0u);
}

TEST(AtlasIndex, MissingSpriteIsNullAndFallsBackOnlyWhenAsked) {
    auto index = AtlasIndex::parse(kFixture);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->find("pet/wings"), nullptr);
    // A folder part alone is no match: names are compared whole.
    EXPECT_EQ(index->find("pet"), nullptr);
    EXPECT_EQ(index->find(""), nullptr);
    // This has to be an ASSERT, because the next line dereferences the result.
    ASSERT_NE(index->findOrMissing("pet/wings"), nullptr);
    EXPECT_EQ(index->findOrMissing("pet/wings")->name, "__missing");
    EXPECT_EQ(index->findOrMissing("pet/body")->name, "pet/body");
}

TEST(AtlasIndex, RefusesMalformedIndexes) {
    const char* pages = R"("pages": [{"file": "page0.png", "width": 64, "height": 64}])";
    // Wraps one sprite value in an otherwise complete index with a single 64x64 page, so 0 is the
    // only page number that exists.
    auto with = [&](const std::string& sprite) { return std::string("{") + pages + R"(, "sprites": {"a/b": )" + sprite + "}}"; };
    const std::string cases[] = {
        "not json",
        "[1, 2]",
        with(R"({"page": 1, "rect": [0, 0, 8, 8]})"),           // unknown page
        with(R"({"page": 0, "rect": [60, 0, 8, 8]})"),          // off the page
        with(R"({"page": 0, "rect": [0, 0, 0, 8]})"),           // no area
        with(R"({"page": 0, "rect": [0, 0, 8]})"),              // short rect
        with(R"({"page": 0, "rect": [0, 0, 8, 8], "ppu": 0})"),  // ppu must be positive
        with(R"({"page": 0, "rect": [0, 0, 8, 8], "pivot": [0.5]})"),
        with(R"("text")"),
    };
    // Raw JSON values for "key": a number instead of a string, an empty string, zero, a non-hex
    // letter, a sign, a leading space, upper case, and 17 digits where 64 bits hold 16.
    const std::string badKeys[] = {R"(12)", R"("")", R"("0")", R"("12g4")", R"("-1")", R"(" 1f")", R"("ABCD")",
                                   R"("1234567890abcdef0")"};
    std::vector<std::string> all(std::begin(cases), std::end(cases));
    for (const std::string& key : badKeys)
        all.push_back(R"({"pages": [{"file": "page0.png", "width": 64, "height": 64, "key": )" + key + "}]}");
    for (const std::string& text : all) {
        // A fresh string for each case, so a reason left by an earlier one cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(AtlasIndex::parse(text, {}, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(AtlasIndex, LoadingAnAbsentFileLogsAndFails) {
    // The capture must exist before the load, or the line it logs would be missed.
    engine::LogCapture logs;
    wobble_test::TempDir dir;
    EXPECT_FALSE(AtlasIndex::load(dir.path() / "atlas.json"));
    EXPECT_TRUE(logs.contains("atlas.json"));

    dir.write("atlas.json", kFixture);
    auto index = AtlasIndex::load(dir.path() / "atlas.json");
    ASSERT_TRUE(index);
    // load takes the index file's own folder as the base for its pages.
    EXPECT_EQ(index->pagePath(0), dir.path() / "page0.png");
}

// The atlas the build cooked from data/art: every source is in it, where its SVG says.
TEST(CookedAtlas, HoldsEveryArtSourceWithItsPivotOnValidPages) {
    const std::filesystem::path artDir = std::filesystem::path(WOBBLE_DATA_DIR) / "art";
    auto index = AtlasIndex::load(std::filesystem::path(WOBBLE_COOKED_DIR) / "atlas" / "atlas.json");
    ASSERT_TRUE(index) << "the build cooks the atlas before the tests (target wobble_art)";

    const SpriteInfo* missing = index->find(AtlasIndex::kMissing);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->w, 32);
    EXPECT_EQ(missing->h, 32);

    // [^>]* keeps the match inside the svg tag; the groups are the pivot's x and y. The backslash
    // before the last quote must stay: a bracket directly followed by a quote would end the raw
    // string there.
    const std::regex pivotAttr(R"(<svg[^>]*\sdata-pivot=\"([-0-9.]+)\s+([-0-9.]+)\")");
    int sources = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(artDir)) {
        if (entry.path().extension() != ".svg") continue;
        // The sprite name is the path below art without its extension: art/pet/body.svg gives
        // "pet/body", with forward slashes on every platform.
        std::string name = std::filesystem::relative(entry.path(), artDir).replace_extension().generic_string();
        if (name.find('/') == std::string::npos) continue;  // not in an area folder: not cooked
        ++sources;
        const SpriteInfo* s = index->find(name);
        ASSERT_NE(s, nullptr) << name << " was not cooked";

        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch m;
        const std::string svg = text.str().substr(0, 4096);  // the root tag is at the top
        // A source without the attribute is only checked for being present, not for its pivot.
        if (std::regex_search(svg, m, pivotAttr)) {
            EXPECT_FLOAT_EQ(s->pivot.x, std::stof(m[1].str())) << name;
            EXPECT_FLOAT_EQ(s->pivot.y, std::stof(m[2].str())) << name;
        }
    }
    // One more than the sources for the fallback sprite, whose name has no folder and so is not
    // counted above. Equality also catches sprites left in the atlas without a source.
    EXPECT_EQ(static_cast<int>(index->sprites().size()), sources + 1);

    // Pages on disk match the index, and no two sprites (with their padding) share pixels.
    for (int p = 0; p < static_cast<int>(index->pages().size()); ++p) {
        // The size from the PNG header (IHDR), without decoding megabytes of pixels.
        std::ifstream png(index->pagePath(p), std::ios::binary);
        // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type,
        // then width at 16 and height at 20.
        unsigned char header[24] = {};
        ASSERT_TRUE(png.read(reinterpret_cast<char*>(header), sizeof header)) << index->pagePath(p);
        // PNG stores integers with the high byte first: 00 00 01 00 gives 256.
        auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
        EXPECT_EQ(be32(16), index->pages()[p].width);
        EXPECT_EQ(be32(20), index->pages()[p].height);
        // The game reads the packed copy the cook wrote beside it, of the same size.
        if (!engine::packedPagesSupported()) continue;
        engine::PageScratch scratch;
        int w = 0, h = 0;
        const auto read = engine::readAtlasPage(index->pagePath(p), index->pageKey(p), scratch,
                                                [&](int pw, int ph, const std::uint8_t*) { w = pw, h = ph; });
        // The call returns the file it really read, so this fails if it fell back to the PNG.
        EXPECT_EQ(read, engine::packedPagePath(index->pagePath(p)));
        EXPECT_EQ(w, index->pages()[p].width);
        EXPECT_EQ(h, index->pages()[p].height);
    }
    if (engine::packedPagesSupported()) {
        // And its pixels are the PNG's (the smallest page, to keep the PNG decode short).
        int smallest = 0;
        // Strictly smaller by area, so the first of equal pages wins.
        for (int p = 0; p < static_cast<int>(index->pages().size()); ++p)
            if (index->pages()[p].width * index->pages()[p].height <
                index->pages()[smallest].width * index->pages()[smallest].height)
                smallest = p;
        auto png = engine::Image::loadPng(index->pagePath(smallest));
        ASSERT_TRUE(png);
        engine::PageScratch scratch;
        std::vector<std::uint8_t> packed;
        // The packed file is named directly, so the PNG cannot be read in its place and then match
        // itself.
        engine::readAtlasPage(engine::packedPagePath(index->pagePath(smallest)), index->pageKey(smallest), scratch,
                              [&](int w, int h, const std::uint8_t* px) { packed.assign(px, px + w * h * 4); });
        EXPECT_EQ(packed, png->pixels);
    }
    const auto& all = index->sprites();
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const SpriteInfo &a = all[i], &b = all[j];
            if (a.page != b.page) continue;
            // Each rect is grown by 2 px on every side, and being clear on one axis is enough. In
            // the fixture, __missing ends at 2 + 32 = 34 and pet/body starts at 38: 34 + 2 <= 38 -
            // 2 just holds.
            const bool apart = a.x + a.w + 2 <= b.x - 2 || b.x + b.w + 2 <= a.x - 2 || a.y + a.h + 2 <= b.y - 2 ||
                               b.y + b.h + 2 <= a.y - 2;
            EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
        }
}

}  // namespace
