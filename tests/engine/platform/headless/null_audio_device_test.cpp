/*
 * Checks that a silent audio device turns elapsed time into frames pulled from the attached
 * AudioFeed. Each advance(seconds) asks the feed for seconds times the sample rate before it
 * returns, so the tests read their counters right afterwards. A counting feed measures how much
 * was asked for, and a real Mixer shows that a voice moves on and ends by the same clock.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/mixer.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/headless/null_audio_device.hpp"

namespace engine {
namespace {

struct CountingFeed : AudioFeed {
    long frames = 0;
    int calls = 0;
    // n counts stereo frames, so 2 * n floats are filled; the constant level gives lastPeak an
    // exact value to match.
    void render(float* out, int n) override {
        frames += n;
        ++calls;
        for (int i = 0; i < 2 * n; ++i) out[i] = 0.25f;
    }
};

TEST(NullAudioDevice, PullsExactlyTheTimeThatPassedCarryingFractions) {
    NullAudioDevice device(44100);
    CountingFeed feed;
    device.attach(&feed);
    for (int i = 0; i < 60; ++i) device.advance(1.0 / 60.0);  // 735 frames a frame
    EXPECT_EQ(feed.frames, 44100);
    EXPECT_EQ(device.framesPulled(), 44100u);
    EXPECT_FLOAT_EQ(device.lastPeak(), 0.25f);

    NullAudioDevice odd(1000);
    CountingFeed f2;
    odd.attach(&f2);
    for (int i = 0; i < 3; ++i) odd.advance(1.0 / 3.0);  // 333.33… each: nothing lost to rounding
    EXPECT_GE(f2.frames, 999);
    // Half a frame more completes a 1000th frame that rounding may have left just short, yet
    // cannot start the 1001st.
    odd.advance(0.0005);
    EXPECT_EQ(f2.frames, 1000);
}

TEST(NullAudioDevice, PausedOrBogusTimePullsNothing) {
    NullAudioDevice device(1000);
    CountingFeed feed;
    device.attach(&feed);
    device.setPaused(true);
    device.advance(1.0);
    device.setPaused(false);
    device.advance(-1.0);
    device.advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(feed.frames, 0);
    device.attach(nullptr);
    device.advance(0.1);  // no feed: time still passes, nothing is called
    EXPECT_EQ(feed.calls, 0);
    // 0.1 s at 1000 Hz is 100, so the paused second, the negative step and the NaN left nothing
    // behind.
    EXPECT_EQ(device.framesPulled(), 100u);
}

TEST(NullAudioDevice, DrivesTheMixerHeadless) {
    Mixer mixer(1000);
    NullAudioDevice device(1000);
    device.attach(&mixer);
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    // 500 samples at 1000 Hz last half a second: the first advance reaches the middle, the second
    // the end.
    clip->samples.assign(500, 0.5f);
    const VoiceId v = mixer.play(clip);
    device.advance(0.25);
    EXPECT_NEAR(mixer.positionSeconds(v), 0.25f, 1e-6);
    device.advance(0.25);
    EXPECT_FALSE(mixer.isPlaying(v));
    EXPECT_EQ(mixer.framesMixed(), 500u);
}

}  // namespace
}  // namespace engine
