#pragma once
// The headless sound device: no thread and no speaker. The frame loop's advance() pulls
// exactly as many frames as the time that passed, so the mixer runs, deterministically, and
// tests can look at what came out.
#include <cstdint>
#include <vector>

#include "engine/platform/audio_device.hpp"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int sampleRate = 44100);

    void attach(AudioFeed* feed) override { feed_ = feed; }
    [[nodiscard]] bool hasSound() const override { return false; }
    [[nodiscard]] int sampleRate() const override { return sampleRate_; }
    /// Pulls the whole frames of the time passed so far; the fraction carries over to the next call.
    void advance(double seconds) override;
    void setPaused(bool paused) override { paused_ = paused; }

    /// For tests: frames pulled from the feed since creation.
    [[nodiscard]] std::uint64_t framesPulled() const { return framesPulled_; }
    /// For tests: the largest sample magnitude pulled by the last advance().
    [[nodiscard]] float lastPeak() const { return lastPeak_; }

private:
    static constexpr int kChunkFrames = 512;
    int sampleRate_;
    AudioFeed* feed_ = nullptr;
    bool paused_ = false;
    double pending_ = 0;
    std::uint64_t framesPulled_ = 0;
    float lastPeak_ = 0;
    std::vector<float> scratch_;
};

}  // namespace engine
