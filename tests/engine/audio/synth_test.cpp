/*
 * Renders short sound definitions written as JSON and measures the samples that come out: pitch by
 * counting zero crossings, level by peak or loudest window, timing by sample index. Most tests go
 * through one(), which expects a single definition, and hand the result to synthesize(). The tests
 * for variants and refused entries call parseSoundEntry themselves, since they expect several
 * definitions or none. Samples are compared exactly for repeatability and silence, while measured
 * pitches get a tolerance.
 */
#include "engine/audio/synth.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

// A wrong count is recorded as a failure without stopping the test, so an empty result is replaced
// by a default definition rather than indexed.
SoundDefinition one(const std::string& name, const json& j) {
    auto defs = parseSoundEntry(name, j, "test");
    EXPECT_EQ(defs.size(), 1u);
    return defs.empty() ? SoundDefinition{} : defs[0];
}

// Upward zero crossings per second within [from, to) seconds: the pitch of a plain tone.
double pitchAt(const AudioClip& c, double from, double to) {
    const auto a = static_cast<std::size_t>(from * c.sampleRate), b = static_cast<std::size_t>(to * c.sampleRate);
    int crossings = 0;
    for (std::size_t i = a + 1; i < b && i < c.samples.size(); ++i)
        if (c.samples[i - 1] < 0 && c.samples[i] >= 0) ++crossings;
    // The count is whole, so the result moves in steps of 1 / (to - from): a 0.05 s window
    // resolves 20 Hz, a 0.16 s one 6.25 Hz. Tolerances have to leave room for that.
    return crossings / (to - from);
}

float peakOf(const AudioClip& c) {
    float m = 0;
    for (float s : c.samples) m = std::max(m, std::abs(s));
    return m;
}

TEST(Synth, SameDefinitionRendersTheSameSamplesAndNamesSeedTheirNoise) {
    const json noisy = {{"wave", "noise"}, {"length", 0.1}, {"lowpass", 3000}};
    const auto a = synthesize(one("splash", noisy));
    const auto b = synthesize(one("splash", noisy));
    EXPECT_EQ(a->samples, b->samples);
    // Only the name differs, so different samples must come from it. The sizes are asserted first,
    // or a mere difference in length would pass.
    const auto other = synthesize(one("splash2", noisy));
    ASSERT_EQ(other->samples.size(), a->samples.size());
    EXPECT_NE(other->samples, a->samples);
}

TEST(Synth, EnvelopeEndsInSilenceAtTheLength) {
    const auto clip = synthesize(one("tone", {{"wave", "square"}, {"pitch", 300}, {"length", 0.25},
                                              {"sustain", 1.0}, {"release", 0.05}, {"volume", 0.6}}));
    EXPECT_NEAR(clip->length(), 0.25f, 2.0f / clip->sampleRate);
    EXPECT_EQ(clip->samples.back(), 0.0f);
    EXPECT_EQ(clip->samples.front(), 0.0f);
    float tail = 0;
    // 44 samples are about 1 ms at 44100 Hz, the last fiftieth of the 0.05 s release.
    for (std::size_t i = clip->samples.size() - 44; i < clip->samples.size(); ++i) tail = std::max(tail, std::abs(clip->samples[i]));
    EXPECT_LT(tail, 0.002f) << "the release fades out instead of cutting";
}

// A sparse pluck is held to the peak; a dense sustained tone, which would sound far louder at
// the same peak, is held to the loudness cap instead.
TEST(Synth, LevelsAreCappedByPeakAndByLoudness) {
    const auto pluck = synthesize(one("pluck", {{"pitch", 600}, {"sustain", 0}, {"decay", 0.03}, {"length", 0.3}, {"volume", 0.6}}));
    EXPECT_NEAR(peakOf(*pluck), kEffectPeak * 0.6f, 1e-5);
    EXPECT_LT(loudestWindow(pluck->samples, pluck->sampleRate), kEffectLoudness * 0.6f);

    const auto tone = synthesize(one("tone", {{"wave", "square"}, {"pitch", 300}, {"sustain", 1}, {"length", 0.5}, {"volume", 0.6}}));
    EXPECT_NEAR(loudestWindow(tone->samples, tone->sampleRate), kEffectLoudness * 0.6f, 1e-4);
    EXPECT_LT(peakOf(*tone), kEffectPeak * 0.6f);
}

TEST(Synth, PitchFollowsSlidesAndArpeggioSteps) {
    const auto glide = synthesize(one("up", {{"pitch", 400}, {"slideTo", 800}, {"length", 0.5}, {"sustain", 1}}));
    // The slide is exponential: one octave in 0.5 s gives 400 * 2^(t / 0.5). The window's centre,
    // 0.025 s, makes the exponent 0.05, about 414 Hz.
    EXPECT_NEAR(pitchAt(*glide, 0.0, 0.05), 400 * std::pow(2.0, 0.05), 45);
    // Counted back from the end: the centre, 0.44 s, is 0.06 s early, so 0.12 of an octave below
    // 800, about 736 Hz.
    EXPECT_NEAR(pitchAt(*glide, 0.4, 0.48), 800 * std::pow(0.5, 0.12), 45);

    const auto linear = synthesize(one("lin", {{"pitch", 1000}, {"slide", -1000}, {"length", 0.5}, {"sustain", 1}}));
    // A plain slide is in Hz per second, so 0.44 s at -1000 takes off 440.
    EXPECT_NEAR(pitchAt(*linear, 0.4, 0.48), 1000 - 440, 40);

    const auto arp = synthesize(one("coin", {{"pitch", 500}, {"steps", {0, 12}}, {"stepTime", 0.2}, {"length", 0.4}, {"sustain", 1}}));
    EXPECT_NEAR(pitchAt(*arp, 0.02, 0.18), 500, 20);
    // Steps are semitones, so 12 doubles 500. Both windows keep 0.02 s away from the change at 0.2
    // s.
    EXPECT_NEAR(pitchAt(*arp, 0.22, 0.36), 1000, 30);
}

TEST(Synth, LayersStartAtTheirDelayAndInheritTopLevelKeys) {
    const auto clip = synthesize(one("chime", {{"wave", "triangle"}, {"length", 0.1}, {"sustain", 1},
                                               {"layers", {{{"pitch", 600}}, {{"pitch", 900}, {"delay", 0.2}}}}}));
    EXPECT_NEAR(clip->length(), 0.3f, 2.0f / clip->sampleRate);
    EXPECT_NEAR(pitchAt(*clip, 0.01, 0.09), 600, 40);
    // The first layer ends at sample 4410 and the second starts at 8820; the range stays 10
    // samples clear of both.
    for (std::size_t i = 4420; i < 8810; ++i) ASSERT_EQ(clip->samples[i], 0.0f) << "silence between the layers at " << i;
    EXPECT_NEAR(pitchAt(*clip, 0.21, 0.29), 900, 40);
}

TEST(Synth, VariantsAreNumberedAndDifferInPitch) {
    const auto defs = parseSoundEntry("bubble", {{"pitch", 500}, {"length", 0.2}, {"sustain", 1}, {"variants", {1.0, 1.5}}}, "test");
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].name, "bubble1");
    EXPECT_EQ(defs[1].name, "bubble2");
    EXPECT_NEAR(pitchAt(*synthesize(defs[1]), 0.02, 0.18), 750, 30);

    const auto zero = parseSoundEntry("happy", {{"length", 0.1}, {"variants", {1.0, 1.1}}, {"firstIndex", 0}}, "test");
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[0].name, "happy0");
}

TEST(Synth, BadDefinitionsAreRefusedWithALineNamingThem) {
    const std::vector<std::pair<const char*, json>> bad = {
        {"unknown wave", {{"wave", "kazoo"}}},
        {"negative length", {{"length", -1}}},
        {"pitch as text", {{"pitch", "high"}}},
        {"sustain above 1", {{"sustain", 2}}},
        {"empty layers", {{"layers", json::array()}}},
        {"variant factor too big", {{"variants", {1, 100}}}},
        {"steps not numbers", {{"steps", {"up"}}}},
        {"not an object", json::array({1, 2})},
    };
    for (const auto& [label, j] : bad) {
        SCOPED_TRACE(label);
        // A new capture for each entry, so the count of one covers this entry's messages alone.
        LogCapture log;
        EXPECT_TRUE(parseSoundEntry("boing", j, "sounds.json").empty());
        EXPECT_EQ(log.count("sounds.json 'boing'"), 1);
    }
    LogCapture log;
    // A misspelt key is only reported: the entry still yields its definition.
    EXPECT_EQ(parseSoundEntry("typo", {{"lenght", 0.2}}, "sounds.json").size(), 1u);
    EXPECT_EQ(log.count("unknown key 'lenght'"), 1);
}

TEST(Synth, ALoopingSoundCrossFadesItsTailIntoItsHead) {
    const auto clip = synthesize(one("spray", {{"wave", "noise"}, {"lowpass", 4000}, {"attack", 0.01}, {"sustain", 1},
                                               {"release", 0.01}, {"length", 1.0}, {"loop", 0.25}}));
    ASSERT_EQ(clip->samples.size(), 33076u) << "the cross-faded quarter second is folded away";
    float inside = 0;
    for (std::size_t i = 1; i < clip->samples.size(); ++i)
        inside = std::max(inside, std::abs(clip->samples[i] - clip->samples[i - 1]));
    // Played in a loop, the last sample is followed by the first. That jump may be no larger than
    // the biggest step inside the clip, or the seam would click.
    EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), inside);
    // Equal power: the head is as loud as the middle, with no dip where the two halves meet.
    auto rms = [&](std::size_t from, std::size_t n) {
        double sum = 0;
        for (std::size_t i = from; i < from + n; ++i) sum += clip->samples[i] * clip->samples[i];
        return std::sqrt(sum / static_cast<double>(n));
    };
    // The first window lies within the 11025 samples of the quarter-second fade, the second well
    // past it.
    EXPECT_NEAR(rms(4000, 3000) / rms(20000, 3000), 1.0, 0.2);
}

TEST(Synth, EveryWaveRendersFiniteAndWithinItsPeak) {
    for (const char* wave : {"sine", "triangle", "square", "saw", "noise"}) {
        SCOPED_TRACE(wave);
        const auto clip = synthesize(one(wave, {{"wave", wave}, {"pitch", 3000}, {"slideTo", 9000}, {"noise", 0.3},
                                                {"vibrato", {{"depth", 1}, {"rate", 8}}}, {"highpass", 200},
                                                {"lowpass", 8000}, {"lowpassTo", 500}, {"length", 0.2}}));
        for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s));
        EXPECT_LE(peakOf(*clip), kEffectPeak + 1e-6f);
        // Near silence would pass the two checks above, so a lower bound is needed too.
        EXPECT_GT(peakOf(*clip), 0.1f);
    }
}

}  // namespace
}  // namespace engine
