#pragma once
// Audio clips: mono float samples at a known rate, shared read-only between the game and the
// mixer thread. Clips come from WAV files or are synthesised from definitions (synth.hpp).
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The rate the mixer runs at unless told otherwise; clips are resampled to it at load.
inline constexpr int kDefaultSampleRate = 44100;

struct AudioClip {
    std::string name;
    int sampleRate = kDefaultSampleRate;
    std::vector<float> samples;  ///< mono, nominally in -1..1

    /// Length in seconds.
    [[nodiscard]] float length() const {
        return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
    }
    /// True when there is nothing to play.
    [[nodiscard]] bool empty() const { return samples.empty(); }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

/// An empty clip carrying only a name (what failed loads return).
ClipPtr makeEmptyClip(std::string name);

/// Loads a PCM WAV (8/16/24/32-bit integer or 32-bit float, mono or stereo mixed down) and
/// resamples it to `targetRate`. A missing, unreadable or malformed file logs one line naming
/// it and yields an empty clip (never nullptr, never throws). The clip is named after the file stem.
ClipPtr loadWav(const std::string& path, int targetRate = kDefaultSampleRate);

/// Decodes a WAV image held in memory; `label` names it in the log line on failure.
ClipPtr decodeWav(const unsigned char* data, std::size_t size, const std::string& label,
                  int targetRate = kDefaultSampleRate);

/// Writes the clip as 16-bit mono PCM (for inspecting levels with outside tools). False on failure.
bool saveWav(const AudioClip& clip, const std::string& path);

/// Linear-interpolation resampling of mono samples from one rate to another.
std::vector<float> resampleLinear(const std::vector<float>& in, int fromRate, int toRate);

}  // namespace engine
