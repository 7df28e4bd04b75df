/*
 * Tests the SDL audio device in two situations, each chosen through SDL_AUDIODRIVER before the
 * device is made. With no usable driver, advance pulls the frames itself, as the null device does.
 * With SDL's dummy driver, SDL's own thread pulls and advance does nothing. Both tests put the
 * variable back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/mixer.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/sdl/sdl_audio_device.hpp"

namespace engine {
namespace {

struct CountingFeed : AudioFeed {
    long frames = 0;
    int calls = 0;
    void render(float* out, int n) override {
        frames += n;
        ++calls;
        for (int i = 0; i < 2 * n; ++i) out[i] = 0.25f;
    }
};

// With a driver that does not exist no device opens: one "no sound" line, then it acts as
// the null device.
TEST(SdlAudioDevice, WithoutADeviceSaysNoSoundOnceAndStillPulls) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // Declared before the device, because the line is logged while the device is being
        // constructed.
        LogCapture log;
        SdlAudioDevice device(1000);
        EXPECT_FALSE(device.hasSound());
        EXPECT_EQ(log.count("no sound"), 1);
        EXPECT_EQ(log.lines().size(), 1u);
        CountingFeed feed;
        device.attach(&feed);
        // 0.5 s at 1000 Hz is 500 frames; the paused half second below adds none.
        device.advance(0.5);
        EXPECT_EQ(feed.frames, 500);
        device.setPaused(true);
        device.advance(0.5);
        EXPECT_EQ(feed.frames, 500);
        device.attach(nullptr);
    }
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioDevice, OpensTheDummyDriverAndDetachesCleanly) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        // Declared first so that it outlives the device, whose thread pulls from it.
        Mixer mixer;
        SdlAudioDevice device(mixer.sampleRate());
        device.attach(&mixer);
        device.advance(0.1);  // a no-op while SDL's thread pulls
        device.setPaused(true);
        // Nothing is asserted: the test passes when detaching and closing neither hang nor crash.
        device.attach(nullptr);
    }
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine
