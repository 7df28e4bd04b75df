#pragma once
// The software mixer: a fixed set of voices, each a clip with volume, pitch (by resampling)
// and loop, summed into interleaved stereo. The game thread starts and steers voices; the
// device's thread calls mix(). Both take one mutex for a short time; mix() never allocates
// and never frees a clip (a finished voice keeps its clip until the game thread reuses it).
#include <array>
#include <cstdint>
#include <mutex>

#include "engine/audio/audio_clip.hpp"
#include "engine/platform/audio_device.hpp"

namespace engine {

/// Names one playing sound. Ids carry a generation, so an id whose voice has ended (and
/// whose slot now plays something else) is recognised as stale and ignored.
using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

class Mixer final : public AudioFeed {
public:
    static constexpr int kMaxVoices = 64;
    /// Level above which the output is softly bent so that many voices never wrap.
    static constexpr float kLimiterKnee = 0.8f;

    explicit Mixer(int sampleRate = kDefaultSampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    /// Output frames per second.
    [[nodiscard]] int sampleRate() const { return sampleRate_; }

    /// Starts a clip (volume 0..1, pitch ≥ 0 where 2 plays an octave up in half the time).
    /// Returns kNoVoice for an empty clip or when every voice holds a loop; when all voices
    /// are busy the oldest one-shot gives way.
    VoiceId play(ClipPtr clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
    /// Ends a voice at once; stale ids are ignored.
    void stop(VoiceId id);
    /// Ends every voice.
    void stopAll();
    /// Changes a voice's volume (smoothed over a few milliseconds to avoid clicks).
    void setVolume(VoiceId id, float volume);
    /// Changes a voice's playback speed and pitch.
    void setPitch(VoiceId id, float pitch);
    /// Switches looping on or off; a voice that stops looping plays to the clip's end.
    void setLoop(VoiceId id, bool loop);
    /// True while the voice has not ended or been stopped.
    [[nodiscard]] bool isPlaying(VoiceId id) const;
    /// The voice's position in the clip, in seconds of the clip; 0 when not playing.
    [[nodiscard]] float positionSeconds(VoiceId id) const;
    /// Holds (true) or resumes every voice, for example on losing focus; output is silence.
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const;
    /// Scales the whole output (0..1).
    void setMasterVolume(float volume);
    [[nodiscard]] float masterVolume() const;

    /// Renders `frames` interleaved stereo frames into `out` (overwriting it) and advances.
    void mix(float* interleavedStereo, int frames);
    void render(float* interleavedStereo, int frames) override { mix(interleavedStereo, frames); }

    /// How many voices are playing now.
    [[nodiscard]] int activeVoices() const;
    /// For tests and diagnostics: every frame ever rendered, paused ones included.
    [[nodiscard]] std::uint64_t framesMixed() const;
    /// For tests: the voice's position in frames of its clip (fractional); -1 when not playing.
    [[nodiscard]] double positionFrames(VoiceId id) const;
    /// For tests: the largest output magnitude of the last mix() call.
    [[nodiscard]] float lastPeak() const;

private:
    struct Voice {
        ClipPtr clip;
        double position = 0;
        float volume = 0;  // target
        float gain = 0;    // current, ramps toward volume
        float pitch = 1;
        bool loop = false;
        bool playing = false;
        std::uint32_t generation = 0;
        std::uint64_t order = 0;  // start order, for choosing which voice gives way
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void mixVoice(Voice& v, float* out, int frames);

    const int sampleRate_;
    const float rampStep_;
    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_{};
    std::uint64_t nextOrder_ = 1;
    std::uint64_t framesMixed_ = 0;
    float master_ = 1.0f;
    float lastPeak_ = 0.0f;
    bool paused_ = false;
};

}  // namespace engine
