#pragma once
// A tiny sequencer: a track in JSON (tempo, bars, channels of named notes played by synth
// instruments) is rendered once at load into a clip that loops seamlessly: note tails that run
// past the end are folded back onto the beginning.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/synth.hpp"

namespace engine {

/// Peak level of rendered music; effects peak at kEffectPeak, a little above it.
inline constexpr float kMusicPeak = 0.45f;

struct MusicNote {
    double startBeat = 0;
    double beats = 1;
    std::vector<float> pitches;  ///< Hz; several for a chord
    float velocity = 1.0f;
};

struct MusicChannel {
    SynthLayer instrument;  ///< its pitch is used by "x" hits; its length is replaced per note
    float gate = 0.9f;      ///< share of a note's length that sounds before its release
    float volume = 1.0f;
    std::vector<MusicNote> notes;  ///< already repeated to fill the track
};

struct MusicTrack {
    std::string name;
    float tempo = 100.0f;  ///< beats per minute
    int beatsPerBar = 4;
    int bars = 8;
    float volume = 1.0f;
    std::vector<MusicChannel> channels;

    /// Length of one loop in beats.
    [[nodiscard]] double lengthBeats() const { return static_cast<double>(bars) * beatsPerBar; }
    /// Length of one loop in seconds.
    [[nodiscard]] double lengthSeconds() const { return lengthBeats() * 60.0 / tempo; }
    /// Length of one loop in samples at `sampleRate` (the rendered clip's exact size).
    [[nodiscard]] std::size_t lengthFrames(int sampleRate) const;
};

/// Frequency of a note name such as "C5", "F#4" or "Bb3" (A4 = 440 Hz); nothing if malformed.
std::optional<float> noteFrequency(const std::string& name);

/// Reads a track; logs (naming `where`) and returns nothing when it cannot be played.
/// Bars whose notes do not add up to the bar's length are reported but kept.
std::optional<MusicTrack> parseMusicTrack(const std::string& name, const nlohmann::json& j, const std::string& where);

/// Renders one loop of the track, peak-normalised to kMusicPeak × volume.
ClipPtr renderMusic(const MusicTrack& track, int sampleRate = kDefaultSampleRate);

}  // namespace engine
