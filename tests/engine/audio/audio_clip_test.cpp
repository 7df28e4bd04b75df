/*
 * Checks loading and saving of WAV files, mostly on files built byte by byte. The put helpers
 * append fields, makeWav turns a WavSpec into a complete file image, and the WavFiles fixture
 * writes it to a folder that lasts for one test. From there loadWav is checked for sample values,
 * resampling and its answer to bad input, and saveWav by loading its output again. Where logging
 * matters, a LogCapture is set up before the load.
 */
#include "engine/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// WAV fields are little-endian: 0x1234 is written as 34 12. Bits above the lowest 16 are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Writes exactly four characters and no terminator, so t must hold at least four.
void putTag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
}

// A WAV image with the given format fields and raw sample bytes; sizes can be overridden to lie.
struct WavSpec {
    // Encoding 1 is integer PCM and 3 is IEEE float, as in the WAV format tag.
    int encoding = 1, channels = 1, rate = 8000, bits = 16;
    Bytes data;
    // Negative means the true size. The type is 64 bits wide so that a lie such as 0xFFFFFFF0 fits
    // beside the -1.
    std::int64_t dataSizeOverride = -1;
    int blockAlignOverride = -1;
};

Bytes makeWav(const WavSpec& s) {
    Bytes b;
    putTag(b, "RIFF");
    put32(b, static_cast<std::uint32_t>(36 + s.data.size()));
    putTag(b, "WAVE");
    putTag(b, "LIST");  // a chunk to skip before the format, as many tools write
    put32(b, 3);
    for (unsigned char c : {'a', 'b', 'c', '\0'}) b.push_back(c);  // odd size, padded
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, static_cast<std::uint32_t>(s.encoding));
    put16(b, static_cast<std::uint32_t>(s.channels));
    put32(b, static_cast<std::uint32_t>(s.rate));
    // Bytes in one frame, all channels together: 16-bit stereo gives 2 * 16 / 8 = 4.
    const int align = s.blockAlignOverride >= 0 ? s.blockAlignOverride : s.channels * s.bits / 8;
    put32(b, static_cast<std::uint32_t>(s.rate * align));
    put16(b, static_cast<std::uint32_t>(align));
    put16(b, static_cast<std::uint32_t>(s.bits));
    putTag(b, "data");
    // An override changes only this field; the bytes that follow are still those in s.data.
    put32(b, static_cast<std::uint32_t>(s.dataSizeOverride >= 0 ? s.dataSizeOverride : static_cast<std::int64_t>(s.data.size())));
    b.insert(b.end(), s.data.begin(), s.data.end());
    return b;
}

class WavFiles : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the test's name keeps their folders
    // apart.
    fs::path dir = fs::temp_directory_path() / ("wobble_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the full path, ready to be given to loadWav.
    std::string write(const std::string& name, const Bytes& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
};

struct DecodeCase {
    const char* label;
    WavSpec spec;
    std::vector<float> expected;
};

Bytes i16(std::initializer_list<int> v) {
    Bytes b;
    // Passing through int16_t and uint16_t keeps the two's complement bits: -32768 becomes 0x8000,
    // written 00 80.
    for (int x : v) put16(b, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(x))));
    return b;
}
Bytes f32(std::initializer_list<float> v) {
    Bytes b;
    for (float x : v) {
        std::uint32_t u;
        // Takes the float's bit pattern, not its value: 0.25f is 0x3E800000.
        std::memcpy(&u, &x, 4);
        put32(b, u);
    }
    return b;
}

TEST_F(WavFiles, DecodesEveryPcmFormatToMonoFloats) {
    std::vector<DecodeCase> cases;
    auto add = [&](const char* label, int encoding, int channels, int bits, Bytes data, std::vector<float> expected) {
        DecodeCase c;
        c.label = label;
        c.spec.encoding = encoding;
        c.spec.channels = channels;
        c.spec.bits = bits;
        c.spec.data = std::move(data);
        c.expected = std::move(expected);
        cases.push_back(std::move(c));
    };
    // 8-bit samples are unsigned with silence at 128: 192 gives (192 - 128) / 128 = 0.5.
    add("8-bit", 1, 1, 8, {128, 255, 0, 192}, {0.0f, 127.0f / 128, -1.0f, 0.5f});
    // The divisor is 32768, so -32768 reaches -1 exactly while 32767 stays just below 1.
    add("16-bit", 1, 1, 16, i16({0, 16384, -32768, 32767}), {0.0f, 0.5f, -1.0f, 32767.0f / 32768});
    // Each pair is one frame and is averaged: (16384 + 0) / 2 / 32768 = 0.25.
    add("16-bit stereo mixes down", 1, 2, 16, i16({16384, 0, -16384, -16384}), {0.25f, -0.5f});
    // Low byte first and signed: 0x400000 is half of 0x800000, and 0xC00000 is its negative.
    add("24-bit", 1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0.5f, -0.5f});
    add("32-bit int", 1, 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xC0}, {0.5f, -0.5f});
    // 3.0 is clamped to 1 and NaN becomes silence.
    add("32-bit float, out of range and NaN tamed", 3, 1, 32,
        f32({0.25f, 3.0f, std::numeric_limits<float>::quiet_NaN()}), {0.25f, 1.0f, 0.0f});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        // Asks for the rate the file already has, so no resampling alters the values or their
        // count.
        const auto clip = loadWav(write("x.wav", makeWav(c.spec)), 8000);
        ASSERT_EQ(clip->samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip->samples[i], c.expected[i], 1e-6);
        EXPECT_EQ(clip->name, "x");
        EXPECT_EQ(clip->sampleRate, 8000);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(WavFiles, ResamplesToTheMixerRate) {
    WavSpec s;
    s.rate = 22050;
    // A ramp in steps of 100, so a value between two samples is easy to predict.
    for (int i = 0; i < 100; ++i) put16(s.data, static_cast<std::uint32_t>(i * 100));
    const auto clip = loadWav(write("slow.wav", makeWav(s)), 44100);
    EXPECT_EQ(clip->sampleRate, 44100);
    ASSERT_EQ(clip->samples.size(), 200u);
    // The length in seconds stays that of the source, although there are twice as many samples.
    EXPECT_NEAR(clip->length(), 100.0f / 22050, 1e-6);
    // Output sample 21 falls at 21 * 22050 / 44100 = 10.5 in the source.
    EXPECT_NEAR(clip->samples[21], (1000 + 1100) / 2.0f / 32768, 1e-6);  // halfway between 10 and 11
}

TEST_F(WavFiles, MissingOrBadFilesLogOneLineAndGiveAnEmptyClip) {
    WavSpec good;
    good.data = i16({1, 2, 3, 4});
    Bytes truncatedHeader = makeWav(good);
    // The cut falls inside the format chunk's size field: 12 bytes of RIFF header, 12 of LIST
    // chunk, 4 of tag, then 2 of the size.
    truncatedHeader.resize(30);
    WavSpec hugeData = good;
    // Claims almost 4 GiB where 8 bytes follow.
    hugeData.dataSizeOverride = 0xFFFFFFF0;
    WavSpec mono12 = good;
    mono12.bits = 12;
    WavSpec sixChannels = good;
    sixChannels.channels = 6;
    WavSpec zeroRate = good;
    zeroRate.rate = 0;
    WavSpec badAlign = good;
    // The true frame size here is 2 bytes.
    badAlign.blockAlignOverride = 7;
    WavSpec noSamples = good;
    noSamples.data.clear();
    Bytes noData = makeWav(good);
    // 4 bytes of tag, 4 of size and four 16-bit samples make the 16.
    noData.resize(noData.size() - 16);  // drop the data chunk entirely
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'};

    const std::vector<std::pair<std::string, Bytes>> files = {
        {"text.wav", text},
        {"truncated-header.wav", truncatedHeader},
        {"huge-data.wav", makeWav(hugeData)},
        {"12-bit.wav", makeWav(mono12)},
        {"six-channels.wav", makeWav(sixChannels)},
        {"zero-rate.wav", makeWav(zeroRate)},
        {"bad-align.wav", makeWav(badAlign)},
        {"no-samples.wav", makeWav(noSamples)},
        {"no-data.wav", noData},
        {"empty.wav", {}},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const auto path = write(name, bytes);
        LogCapture log;
        const auto clip = loadWav(path);
        // Even a failed load gives a clip, so callers get an empty one rather than null.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->empty());
        // Exactly one line, and it has to name the file.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    }
    LogCapture log;
    const auto missing = loadWav((dir / "nope.wav").string());
    EXPECT_TRUE(missing->empty());
    // The clip still takes its name from the path, without the extension.
    EXPECT_EQ(missing->name, "nope");
    EXPECT_EQ(log.count("nope.wav"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(WavFiles, SavedClipsLoadBackAtSixteenBitPrecision) {
    AudioClip clip;
    clip.sampleRate = 22050;
    // A peak of 0.9 stays inside full scale, so nothing is clipped on saving.
    for (int i = 0; i < 500; ++i) clip.samples.push_back(0.9f * std::sin(static_cast<float>(i) * 0.05f));
    const auto path = (dir / "round.wav").string();
    ASSERT_TRUE(saveWav(clip, path));
    // Loaded at the clip's own rate, so samples can be compared one to one.
    const auto back = loadWav(path, 22050);
    ASSERT_EQ(back->samples.size(), clip.samples.size());
    // The tolerance is two 16-bit steps of 1/32768, which leaves room for rounding.
    for (std::size_t i = 0; i < clip.samples.size(); ++i) EXPECT_NEAR(back->samples[i], clip.samples[i], 1.0f / 16384);
}

}  // namespace
}  // namespace engine
