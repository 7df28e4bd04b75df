#pragma once
// The SDL sound device: SDL's audio thread pulls from the feed. When no device opens (no sound
// card, no driver) it logs "no sound" once and carries on as the null device, so the mixer
// still advances with the frame loop.
#include <memory>

#include "engine/platform/audio_device.hpp"
#include "engine/platform/headless/null_audio_device.hpp"

namespace engine {

class SdlAudioDevice final : public AudioDevice {
public:
    /// Opens the default output as float stereo at `sampleRate` (SDL converts if the hardware differs).
    explicit SdlAudioDevice(int sampleRate = 44100);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void attach(AudioFeed* feed) override;
    [[nodiscard]] bool hasSound() const override { return device_ != 0; }
    [[nodiscard]] int sampleRate() const override { return sampleRate_; }
    /// Nothing to do while SDL's thread pulls; the fallback pulls here.
    void advance(double seconds) override;
    void setPaused(bool paused) override;

private:
    static void callback(void* self, unsigned char* stream, int bytes);

    int sampleRate_;
    unsigned device_ = 0;  // SDL_AudioDeviceID; 0 when none opened
    bool subsystem_ = false;
    AudioFeed* feed_ = nullptr;  // read by SDL's thread under SDL_LockAudioDevice
    NullAudioDevice fallback_;
};

}  // namespace engine
