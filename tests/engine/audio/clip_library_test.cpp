/*
 * Checks how a folder of JSON definitions, music tracks and WAV files becomes a set of clips found
 * by name. Each test writes its files into a fresh temporary folder, loads it, then asks for clips
 * while a log capture counts the complaints. Loading settles the names, but a recording is read
 * only when its clip is first asked for, so a broken WAV still counts as loaded and complains
 * later.
 */
#include "engine/audio/clip_library.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ClipLibraryFolder : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of this fixture running at the same time in
    // separate processes do not delete each other's files.
    fs::path dir = fs::temp_directory_path() /
                   ("wobble_cliplib_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        // A run that was aborted never reached TearDown, and its leftovers would change the number
        // of clips loaded.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    void writeWav(const std::string& name, float value, int frames) {
        AudioClip c;
        c.sampleRate = 44100;
        c.samples.assign(static_cast<std::size_t>(frames), value);
        ASSERT_TRUE(saveWav(c, (dir / name).string()));
    }
};

TEST_F(ClipLibraryFolder, LoadsDefinitionsTracksAndRecordingsByName) {
    write("a.json", R"({"sounds": {"beep": {"pitch": 880, "length": 0.1},
                                   "bubble": {"length": 0.05, "variants": [1, 1.1]}}})");
    write("tune.json", R"({"tempo": 120, "bars": 1, "channels": [{"instrument": {"wave": "sine"}, "notes": "C5:4"}]})");
    writeWav("recorded.wav", 0.25f, 441);
    writeWav("beep.wav", 0.5f, 100);  // a recording takes its synthesised stand-in's place
    write("notes.txt", "not a sound");

    LogCapture log;
    ClipLibrary lib;
    // The five are beep, bubble1, bubble2, recorded and tune. Variants become numbered names
    // starting at 1, beep.wav replaces a name instead of adding one, and the text file is passed
    // over.
    EXPECT_EQ(lib.loadFolder(dir.string()), 5);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"beep", "bubble1", "bubble2", "recorded", "tune"}));

    const ClipPtr beep = lib.get("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->samples.size(), 100u);
    EXPECT_NEAR(beep->samples[0], 0.5f, 1e-3f);
    EXPECT_EQ(lib.get("beep"), beep) << "rendered once, then cached";
    // Four beats at 120 a minute last 4 × 0.5 = 2 s, and 441 frames at 44100 Hz last 0.01 s.
    EXPECT_NEAR(lib.get("tune")->length(), 2.0f, 1e-6f);
    EXPECT_NEAR(lib.get("recorded")->length(), 0.01f, 1e-6f);
    EXPECT_EQ(lib.get("nothing"), nullptr);
    EXPECT_FALSE(lib.contains("nothing"));
}

TEST_F(ClipLibraryFolder, ProblemsAreLoggedAndTheRestStillLoads) {
    write("a.json", R"({"sounds": {"good": {"length": 0.1}, "bad": {"wave": "kazoo"}}})");
    // This definition must lose to the one in a.json, so "good" lasts 0.1 s and not 0.3 s.
    write("b.json", R"({"sounds": {"good": {"length": 0.3}}})");
    write("broken.json", R"({"sounds": {"oops": )");
    write("other.json", R"({"colours": {}})");
    write("broken.wav", "RIFF....WAVEjunk");

    LogCapture log;
    ClipLibrary lib;
    EXPECT_EQ(lib.loadFolder(dir.string()), 2);  // "good" and the name of the broken WAV
    EXPECT_EQ(log.count("kazoo"), 1);
    EXPECT_EQ(log.count("'good' is defined twice"), 1);
    EXPECT_EQ(log.count("broken.json"), 1);
    EXPECT_EQ(log.count("other.json"), 1);
    EXPECT_NEAR(lib.get("good")->length(), 0.1f, 1e-4f) << "the first definition is kept";

    // Clearing here separates the complaints made while loading from those made by get().
    log.clear();
    EXPECT_EQ(lib.get("broken"), nullptr) << "an unreadable recording plays nothing";
    EXPECT_EQ(lib.get("broken"), nullptr);
    EXPECT_EQ(log.count("broken.wav"), 1) << "and says so once";

    // A folder that does not exist gives zero clips and one line in the log, without throwing.
    EXPECT_EQ(lib.loadFolder((dir / "missing").string()), 0);
    EXPECT_EQ(log.count("missing"), 1);
}

}  // namespace
}  // namespace engine
