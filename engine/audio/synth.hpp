#pragma once
// Sound effects synthesised at load from a handful of parameters (see docs/audio.md for the
// JSON format). Output is deterministic: noise comes from a seeded generator.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.hpp"

namespace engine {

/// Peak level of every effect at volume 1: a little above the music's (ART.md).
inline constexpr float kEffectPeak = 0.5f;
/// Loudest 50 ms (RMS) an effect may have at volume 1: the music's loudest moments are about
/// 0.18, so dense tones that reach the peak all the time are turned down to "a little" above it.
inline constexpr float kEffectLoudness = 0.22f;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

/// One oscillator with its pitch path, envelope and filters. Times in seconds, pitches in Hz.
struct SynthLayer {
    Wave wave = Wave::Sine;
    float pitch = 440.0f;       ///< start pitch
    float slide = 0.0f;         ///< linear slide in Hz per second (used when no target is given)
    float slideTo = 0.0f;       ///< target pitch, reached exponentially after slideTime; 0 = none
    float slideRatio = 0.0f;    ///< target as a multiple of the start pitch; 0 = none
    float slideTime = 0.0f;     ///< 0 = the whole length
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;       ///< level 0..1 held after the decay
    float release = 0.08f;      ///< fade to silence at the end, included in length
    float length = 0.3f;        ///< whole duration of the layer
    float noise = 0.0f;         ///< 0..1: how much seeded noise replaces the tone
    float vibratoDepth = 0.0f;  ///< semitones
    float vibratoRate = 0.0f;   ///< Hz
    float volume = 1.0f;        ///< mix level of this layer
    float delay = 0.0f;         ///< start time within the sound
    float lowpass = 0.0f;       ///< cutoff Hz (0 = off)
    float lowpassTo = 0.0f;     ///< cutoff reached at the end (0 = fixed)
    float highpass = 0.0f;      ///< cutoff Hz (0 = off)
    std::vector<float> steps;   ///< arpeggio: semitone offsets, one per stepTime
    float stepTime = 0.08f;
};

struct SoundDefinition {
    std::string name;
    std::vector<SynthLayer> layers;
    float volume = 1.0f;  ///< peak relative to kEffectPeak, 0..1
    std::uint32_t seed = 0;
    /// For looping sounds: seconds of the end that are cross-faded into the start, so the
    /// clip (that much shorter) repeats without a seam. 0 = a one-shot.
    float loopCrossfade = 0.0f;
};

/// Reads one layer; keys missing from `j` come from `base`. Logs (naming `where`) and returns
/// nothing on a bad value.
std::optional<SynthLayer> parseSynthLayer(const nlohmann::json& j, const SynthLayer& base, const std::string& where);

/// Reads one entry of a sound file. An entry with "variants" (pitch factors) expands to
/// name (or its "prefix") + index for each ("bubble1" … "bubble8"). Logs and returns nothing on error.
std::vector<SoundDefinition> parseSoundEntry(const std::string& name, const nlohmann::json& j,
                                             const std::string& where);

/// Renders a definition into a clip at `sampleRate`, peak-normalised to kEffectPeak × volume
/// and no louder than kEffectLoudness × volume over any 50 ms.
ClipPtr synthesize(const SoundDefinition& def, int sampleRate = kDefaultSampleRate);

/// Adds one layer into `out` from sample `start`, scaled by `gain`. With `wrap`, samples past
/// the end continue at the beginning (seamless loops); otherwise they are dropped.
void renderLayer(const SynthLayer& layer, std::vector<float>& out, std::size_t start, std::uint32_t seed,
                 int sampleRate, bool wrap, float gain = 1.0f);

/// Scales `samples` so the largest magnitude is `peak` (silence stays silent).
void normalisePeak(std::vector<float>& samples, float peak);

/// The largest RMS over any window of `seconds` (a short clip counts as padded with silence).
float loudestWindow(const std::vector<float>& samples, int sampleRate, double seconds = 0.05);

/// A stable 32-bit hash of a name, used as the default noise seed.
std::uint32_t seedFromName(const std::string& name);

}  // namespace engine
