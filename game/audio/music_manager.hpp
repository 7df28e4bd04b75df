#pragma once
// The one music player of the run: a looping track that fades in and out, a list of tracks to
// switch between, and whether music is on, remembered in the settings store.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/sequence/sequence.hpp"

namespace engine {
class TypeRegistry;
}

class MusicManager : public engine::Behaviour {
public:
    /// Settings key: 1 music on (also when absent), 0 off.
    static constexpr const char* KEY_MUSIC = "music_model_config";

    /// The single player (its object survives scene loads).
    static engine::Ref<MusicManager> instance;

    // Scene data
    std::vector<engine::ClipPtr> tracks;

    // Run-time state
    /// The clip the source held when the player was created (may be empty).
    engine::ClipPtr defaultTrack;
    engine::Ref<engine::AudioSource> sound;
    /// The nominal volume, restored after every fade.
    float volume = 1.f;

    MusicManager() = default;
    /// A copy keeps the settings, not a running fade.
    MusicManager(const MusicManager& o);

    void awake() override;

    /// Starts the music, fading in over `fadeDuration` (0 = at once); nothing if it plays already.
    void Play(float fadeDuration);
    /// Stops the music, fading out over `fadeDuration` (0 = at once); nothing if it is not playing.
    void Stop(float fadeDuration);
    /// Sets the source's volume and the nominal volume.
    void setVolume(float v);
    /// Switches to the default track and plays it.
    void playDefaultTrack(float fadeDuration);
    /// Switches to tracks[index] (the default track when index is past the list) and plays it.
    void playTrack(int index, float fadeDuration);
    /// The tracks plus the default one.
    [[nodiscard]] int totalTracks() const;
    /// Mutes or unmutes the music.
    void mute(bool active);
    using engine::Behaviour::enabled;
    /// Music on or off: stored in the settings, applied to the source; switching on plays.
    void enabled(bool isEnabled);
    /// Whether music is on (the source is enabled).
    [[nodiscard]] bool isEnabled() const;

    /// Fade-in, one step a frame; override for another curve.
    virtual engine::Sequence fadePlay(float duration);
    /// Fade-out, one step a frame, ending stopped at the nominal volume; override for another curve.
    virtual engine::Sequence fadeStop(float duration);
    /// Starts a fade as the player's one running fade (an earlier one stops first).
    void runFade(engine::Sequence fade, bool fadingOut);

private:
    [[nodiscard]] bool fadingOut() const;

    engine::SequenceHandle fade_;
    bool fadingOut_ = false;
};

namespace game {
/// Registers MusicManager with its fields, static instance and operations.
void registerMusicManager(engine::TypeRegistry& registry);
}  // namespace game
