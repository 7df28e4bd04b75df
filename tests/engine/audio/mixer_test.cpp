/*
 * Drives the mixer directly, without engine or device: a test starts voices, asks for a number of
 * output frames and looks at the samples that come back. Clips are constant, to show volume and
 * summing, or ramps, to show which clip position was read. Time passes only through mix(), so each
 * voice's end can be pinned to an exact frame. The last test is the exception, mixing on a second
 * thread while the first starts and stops voices.
 */
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/base/log.hpp"

namespace engine {
namespace {

constexpr int kRate = 1000;  // a small rate keeps frame counts readable

ClipPtr constantClip(std::size_t frames, float value, int rate = kRate) {
    auto c = std::make_shared<AudioClip>();
    c->name = "const";
    c->sampleRate = rate;
    c->samples.assign(frames, value);
    return c;
}

ClipPtr rampClip(std::size_t frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = "ramp";
    c->sampleRate = kRate;
    for (std::size_t i = 0; i < frames; ++i) c->samples.push_back(static_cast<float>(i) / 1000.0f);
    return c;
}

// Mixes `frames` frames and returns the left channel.
std::vector<float> mixLeft(Mixer& m, int frames) {
    // The output is interleaved stereo, two floats per frame, left first.
    std::vector<float> buf(2 * static_cast<std::size_t>(frames));
    m.mix(buf.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(buf[2 * i], buf[2 * i + 1]) << "mono clips sound the same on both sides";
        left.push_back(buf[2 * i]);
    }
    return left;
}

// How many output frames a 1000-frame clip lasts at a pitch, with its rate equal to or half the mixer's.
struct DurationCase {
    float pitch;
    int clipRate;
    // The clip's 1000 frames times kRate / clipRate, divided by pitch: half the rate at pitch 1
    // gives 2000, and half the rate at pitch 2 gives 1000 again.
    int expectedFrames;
};
class MixerDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(MixerDuration, ClipLastsItsLengthDividedByPitch) {
    const auto c = GetParam();
    Mixer m(kRate);
    const VoiceId v = m.play(constantClip(1000, 0.1f, c.clipRate), 1.0f, c.pitch);
    // Stopping one frame short and then mixing a single frame shows that the voice ends on exactly
    // the expected frame, neither before nor after it.
    mixLeft(m, c.expectedFrames - 1);
    EXPECT_TRUE(m.isPlaying(v));
    mixLeft(m, 1);
    EXPECT_FALSE(m.isPlaying(v));
    EXPECT_EQ(m.activeVoices(), 0);
    EXPECT_EQ(m.framesMixed(), static_cast<std::uint64_t>(c.expectedFrames));
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixerDuration,
                         ::testing::Values(DurationCase{1.0f, kRate, 1000}, DurationCase{2.0f, kRate, 500},
                                           DurationCase{0.5f, kRate, 2000},
                                           DurationCase{1.0f, kRate / 2, 2000},  // clip at half the rate
                                           DurationCase{2.0f, kRate / 2, 1000}));

TEST(Mixer, PitchTwoSkipsEveryOtherSampleAndInterpolatesHalfway) {
    Mixer m(kRate);
    // At pitch 2 the ramp is read at frames 0, 2 and 4. At pitch 0.5 it is read at 0, 0.5 and 1,
    // and the half step must give 0.0005, midway between its neighbours 0 and 0.001.
    m.play(rampClip(100), 1.0f, 2.0f);
    auto out = mixLeft(m, 3);
    EXPECT_FLOAT_EQ(out[1], 0.002f);
    EXPECT_FLOAT_EQ(out[2], 0.004f);
    Mixer h(kRate);
    h.play(rampClip(100), 1.0f, 0.5f);
    out = mixLeft(h, 3);
    EXPECT_FLOAT_EQ(out[1], 0.0005f);
    EXPECT_FLOAT_EQ(out[2], 0.001f);
}

TEST(Mixer, LoopWrapsToTheStartAndKeepsPlaying) {
    Mixer m(kRate);
    const VoiceId v = m.play(rampClip(100), 1.0f, 1.0f, true);
    // 250 frames go twice through the 100-frame clip and 50 frames into a third pass, so output
    // 100 is the first sample again and the last output is sample 49.
    const auto out = mixLeft(m, 250);
    EXPECT_TRUE(m.isPlaying(v));
    EXPECT_FLOAT_EQ(out[99], 0.099f);
    EXPECT_FLOAT_EQ(out[100], 0.0f);
    EXPECT_FLOAT_EQ(out[249], 0.049f);
    EXPECT_DOUBLE_EQ(m.positionFrames(v), 50.0);
    EXPECT_FLOAT_EQ(m.positionSeconds(v), 0.05f);

    m.setLoop(v, false);  // plays out to the end, then stops
    // The voice stands at frame 50, so 49 more frames leave it on its last sample and one more
    // ends it.
    mixLeft(m, 49);
    EXPECT_TRUE(m.isPlaying(v));
    mixLeft(m, 1);
    EXPECT_FALSE(m.isPlaying(v));
}

TEST(Mixer, VolumeScalesAndOverlappingPlaysSum) {
    Mixer m(kRate);
    m.play(constantClip(10, 0.4f), 0.5f);
    // A volume passed to play() holds from the first frame, without a glide: 0.4 × 0.5 = 0.2. The
    // second voice adds 0.4 to make 0.6, and the master volume halves that sum to 0.3.
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.2f);
    m.play(constantClip(10, 0.4f), 1.0f);  // a second play of a clip overlaps the first
    EXPECT_EQ(m.activeVoices(), 2);
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.6f);
    m.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.3f);
}

TEST(Mixer, SetVolumeGlidesInsteadOfJumping) {
    Mixer m(kRate * 10);  // 5 ms ramp = 50 frames
    const VoiceId v = m.play(constantClip(1000, 0.5f, kRate * 10));
    m.setVolume(v, 0.0f);
    // 60 frames reach past the ramp: the first is still close to 0.5, frame 25 is partway down and
    // frame 55 is after the end, where the level must be exactly zero.
    const auto out = mixLeft(m, 60);
    EXPECT_GT(out[0], 0.45f);
    EXPECT_GT(out[25], 0.1f);
    EXPECT_FLOAT_EQ(out[55], 0.0f);
    EXPECT_TRUE(m.isPlaying(v)) << "a silent voice still plays";
}

TEST(Mixer, StopEndsTheVoiceAndStaleIdsAreIgnored) {
    Mixer m(kRate);
    const VoiceId a = m.play(constantClip(100, 0.3f));
    m.stop(a);
    EXPECT_FALSE(m.isPlaying(a));
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.0f);

    const VoiceId b = m.play(constantClip(100, 0.3f));  // reuses a's slot
    // The slot is the same but the id is not, so an id kept after its voice ended cannot stop or
    // silence the voice that took its place.
    EXPECT_NE(a, b);
    m.stop(a);
    m.setVolume(a, 0.0f);
    EXPECT_TRUE(m.isPlaying(b));
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.3f);
    m.stopAll();
    EXPECT_EQ(m.activeVoices(), 0);
    // A null clip and a clip without samples are both refused with kNoVoice, so neither takes up a
    // voice.
    EXPECT_EQ(m.play(nullptr), kNoVoice);
    EXPECT_EQ(m.play(constantClip(0, 0)), kNoVoice);
}

TEST(Mixer, PausedHoldsEveryVoiceAndOutputsSilence) {
    Mixer m(kRate);
    const VoiceId v = m.play(rampClip(100));
    mixLeft(m, 10);
    m.setPaused(true);
    // These 20 frames of silence do not move the voice: it stays at frame 10, and the first sample
    // after resuming is 0.010.
    EXPECT_FLOAT_EQ(mixLeft(m, 20)[19], 0.0f);
    EXPECT_DOUBLE_EQ(m.positionFrames(v), 10.0);
    m.setPaused(false);
    EXPECT_FLOAT_EQ(mixLeft(m, 1)[0], 0.010f);
}

TEST(Mixer, ManyLoudVoicesAreLimitedNeverWrapped) {
    Mixer m(kRate);
    // The levels asked for add up to 20 × 0.9 + 20 × 0.5 = 28, far beyond full scale, yet the
    // output must stay between the knee and 1.
    for (int i = 0; i < 40; ++i) m.play(constantClip(100, (i % 2) ? 0.9f : 0.5f));
    for (float s : mixLeft(m, 10)) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GT(s, Mixer::kLimiterKnee);
    }
    Mixer quiet(kRate);
    quiet.play(constantClip(10, -0.7f));
    EXPECT_FLOAT_EQ(mixLeft(quiet, 1)[0], -0.7f) << "below the knee the limiter leaves samples alone";
}

TEST(Mixer, WhenFullTheOldestOneShotGivesWayButLoopsAreKept) {
    Mixer m(kRate);
    std::vector<VoiceId> ids;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(m.play(constantClip(100, 0.01f)));
    // With every voice taken by a one-shot, the first one started is cut off to make room and the
    // second plays on.
    const VoiceId extra = m.play(constantClip(100, 0.01f));
    EXPECT_NE(extra, kNoVoice);
    EXPECT_FALSE(m.isPlaying(ids[0]));
    EXPECT_TRUE(m.isPlaying(ids[1]));

    Mixer loops(kRate);
    for (int i = 0; i < Mixer::kMaxVoices; ++i) loops.play(constantClip(100, 0.01f), 1, 1, true);
    LogCapture log;
    // Loops are never cut off for a new sound, so here the new one is refused and the refusal is
    // logged.
    EXPECT_EQ(loops.play(constantClip(100, 0.01f)), kNoVoice);
    EXPECT_EQ(log.count("every voice holds a loop"), 1);
}

TEST(Mixer, GameThreadAndDeviceThreadCanWorkAtOnce) {
    Mixer m(kRate);
    auto clip = constantClip(50, 0.1f);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> buf(2 * 64);
        while (!done) {
            m.mix(buf.data(), 64);
            std::this_thread::yield();  // a real device waits between buffers
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const bool loop = i % 2 == 1;
        const VoiceId v = m.play(clip, 0.5f, 1.5f, loop);
        // At pitch 1.5 the 50-frame clip is over within 34 frames, less than one 64-frame buffer,
        // so the device thread may already have ended v. The call must then be ignored like any
        // stale id.
        m.setPitch(v, 0.8f);
        // One-shots run out or give way by themselves, but loops left running would soon hold
        // every voice.
        if (loop) m.stop(v);
    }
    done = true;
    // The thread uses the mixer and the flag by reference, so it has to finish before they go out
    // of scope.
    device.join();
    EXPECT_LE(m.activeVoices(), Mixer::kMaxVoices);
}

}  // namespace
}  // namespace engine
