/*
 * Checks that clips rendered ahead of time and saved to disk sound the same as freshly rendered
 * ones. A cook writes one file per definition together with a key, and a library given that folder
 * uses a file only while its key still matches the definition; otherwise it renders. The tests
 * cover that round trip, files that must be refused, the names allowed as file names, and finally
 * the game's own cooked clips.
 */
#include "engine/audio/cooked_clip.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/clip_library.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class CookedClips : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("wobble_cooked_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Both paths are built from dir, which therefore has to stay declared before them. SetUp
    // creates only defs, so the first cook also has to cope with an output folder that does not
    // exist yet.
    fs::path defs = dir / "defs", cooked = dir / "cooked";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(defs);
    }
    void TearDown() override { fs::remove_all(dir); }
    void define(const std::string& beep) {
        std::ofstream(defs / "a.json") << R"({"sounds": {"beep": )" << beep << R"(, "bubble": {"length": 0.05, "variants": [1, 2]}}})";
    }
};

TEST_F(CookedClips, CookedSamplesAreTheRenderedOnesAndOnlyChangedDefinitionsAreRenderedAgain) {
    define(R"({"pitch": 880, "length": 0.1})");
    ClipLibrary cook;
    cook.loadFolder(defs.string());
    // Three clips are cooked: beep and the two variants of bubble. A second cook finds them up to
    // date and writes none, while passing true renders all three again.
    ASSERT_EQ(cook.cook(cooked, false), 3);
    EXPECT_EQ(cook.cook(cooked, false), 0) << "nothing changed";
    EXPECT_EQ(cook.cook(cooked, true), 3);

    ClipLibrary plain, fromCook;
    plain.loadFolder(defs.string());
    fromCook.loadFolder(defs.string());
    fromCook.setCookedFolder(cooked);
    for (const std::string name : {"beep", "bubble1", "bubble2"}) {
        ASSERT_TRUE(fromCook.get(name)) << name;
        // The samples are compared exactly, so saving and loading may not lose any precision.
        EXPECT_EQ(fromCook.get(name)->samples, plain.get(name)->samples) << name;
        EXPECT_EQ(fromCook.get(name)->name, name);
    }

    // An edited definition plays as edited, even before the next cook...
    define(R"({"pitch": 440, "length": 0.2})");
    // The cooked folder still holds beep at 880, saved under the old definition's key. The edited
    // library must notice the mismatch and render 440 instead, just as the library without a
    // cooked folder does.
    ClipLibrary edited, renderedNow;
    edited.loadFolder(defs.string());
    edited.setCookedFolder(cooked);
    renderedNow.loadFolder(defs.string());
    EXPECT_EQ(edited.get("beep")->samples, renderedNow.get("beep")->samples);
    // ...and the cook renders only it.
    EXPECT_EQ(renderedNow.cook(cooked, false), 1);
}

TEST_F(CookedClips, DamagedOrForeignFilesAreIgnored) {
    AudioClip clip;
    clip.samples = {0.1f, -0.2f, 0.3f};
    const fs::path good = dir / "good.pcm";
    ASSERT_TRUE(saveCookedClip(clip, 42, good));
    // The undamaged file loads with the right key and rate, which shows that each refusal below
    // comes from that case's one change.
    ASSERT_TRUE(loadCookedClip(good, 42, kDefaultSampleRate, "good"));

    const auto bytes = fs::file_size(good);
    struct Case {
        const char* what;
        std::uint64_t key;
        int rate;
        std::uintmax_t cutTo;  // 0 = whole file
        std::string append;
    };
    const Case cases[] = {
        {"another definition", 43, kDefaultSampleRate, 0, ""},
        {"another rate", 42, 22050, 0, ""},
        {"cut short", 42, kDefaultSampleRate, bytes - 2, ""},
        {"header only", 42, kDefaultSampleRate, 32, ""},
        {"longer than it says", 42, kDefaultSampleRate, 0, "xxxx"},
        {"not a cooked clip", 42, kDefaultSampleRate, 5, ""},
    };
    for (const Case& c : cases) {
        const fs::path f = dir / "case.pcm";
        // Every case starts from a new copy of the good file, so damage from one does not carry
        // over to the next.
        fs::copy_file(good, f, fs::copy_options::overwrite_existing);
        if (c.cutTo) fs::resize_file(f, c.cutTo);
        // Append mode keeps the copied bytes and writes after them; a plain output stream would
        // empty the file first.
        std::ofstream(f, std::ios::app | std::ios::binary) << c.append;
        EXPECT_EQ(loadCookedClip(f, c.key, c.rate, "x"), nullptr) << c.what;
    }
    EXPECT_EQ(loadCookedClip(dir / "missing.pcm", 42, kDefaultSampleRate, "x"), nullptr);
}

TEST(CookedClipNames, OnlyPlainFileNamesAreCooked) {
    // The clip's name becomes a file name, so path separators, spaces and a leading dot are
    // refused, while a dot further in is fine.
    for (const char* ok : {"coin", "bubble1", "Obtained-Coin_2", "a.b"}) EXPECT_TRUE(isCookableName(ok)) << ok;
    for (const char* bad : {"", "../coin", "a/b", ".hidden", "sp ace", "a\\b"}) EXPECT_FALSE(isCookableName(bad)) << bad;
}

// The game's clips come from the build's cook: they must be exactly what rendering gives, so
// headless runs sound (and test) the same as before cooking.
TEST(CookedGameClips, MatchWhatTheDefinitionsRender) {
    ClipLibrary plain;
    plain.loadGameData(WOBBLE_DATA_DIR);
    const auto shared = AudioService::sharedLibrary();
    ASSERT_FALSE(shared->cookedFolder().empty());
    int fromCook = 0;
    for (const std::string& name : plain.names()) {
        // Clips that are not rendered have no definition to compare against.
        if (!plain.isRendered(name)) continue;
        // The file is loaded directly because asking the shared library would fall back to
        // rendering when a file is absent or stale, and the test would pass without noticing.
        const ClipPtr cooked = loadCookedClip(cookedClipPath(shared->cookedFolder(), name), plain.definitionKey(name),
                                              plain.sampleRate(), name);
        ASSERT_TRUE(cooked) << name << " is not cooked (or its cook is stale)";
        const ClipPtr rendered = plain.get(name);
        // The sizes must agree before the loop, which indexes both clips with the same i.
        ASSERT_EQ(cooked->samples.size(), rendered->samples.size()) << name;
        for (std::size_t i = 0; i < cooked->samples.size(); ++i)
            ASSERT_NEAR(cooked->samples[i], rendered->samples[i], 1e-6f) << name << " at " << i;
        ++fromCook;
    }
    // Without a minimum count the test would also pass if no clip had been compared at all.
    EXPECT_GT(fromCook, 100);
}

}  // namespace
}  // namespace engine
