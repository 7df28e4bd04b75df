#pragma once
// The scene's sound-effect manager: every short sound is played by tag, through the manager's
// own source or a dedicated one, optionally rate-limited; looping sounds and the background
// track fade in and out. Each scene carries its own manager (data/templates/AudioManager.json).
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/tween/tween.hpp"

class AudioManager : public engine::Behaviour {
public:
    /// One row of the sound table.
    struct Audio {
        std::string tag;
        engine::ClipPtr clip;
        /// Plays the clip when set; otherwise the manager's own source does.
        engine::Ref<engine::AudioSource> audioSource;
        /// Above 0: at most one play per minTime seconds.
        float minTime = 0;
        /// Rate-limit against the timer of the entry customTagTime instead of this one's.
        bool useCustomTime = false;
        std::string customTagTime;
        /// Game time of the last rate-limited play.
        float timeElpse = 0;
    };

    /// The manager of the current scene (empty once it is destroyed).
    static engine::Ref<AudioManager> instance;

    // Scene data
    std::vector<Audio> audios;
    engine::Ref<engine::AudioSource> backgroundSound;

    // Run-time state
    /// Tag → index of its entry in audios.
    std::unordered_map<std::string, std::size_t> clipsDictionary;
    std::vector<std::string> clipsTags;
    engine::Ref<engine::AudioSource> mainAudio;

    AudioManager() = default;
    /// A copy keeps the table and the timers, not the running background fades.
    AudioManager(const AudioManager& o);

    void awake() override;
    void start() override;

    /// Plays the tag's clip once at `vol` with `pitch` (subject to its rate limit).
    void PlayClip(std::string tag, float vol, float pitch);
    /// Stops `source`, or the manager's own source when none is given.
    void StopAudios(engine::Ref<engine::AudioSource> source);
    /// Tweens the background track's volume to `vol` over `time` seconds.
    void FadeBackground(float vol, float time);
    /// Tweens the background track's pitch to `pitch` over `time` seconds.
    void ChangePitchBG(float pitch, float time);
    /// Starts the tag's clip on its dedicated source from silence, fading to `vol` over `time`.
    void PlayFadeAudio(std::string tag, float vol, float time, bool loop);
    /// Fades the tag's dedicated source to silence over `time`, then stops it.
    void StopAudioFade(std::string tag, float time);
    /// Sets the pitch of the tag's dedicated source.
    void ChangePitchSound(std::string tag, float pitch);

    /// The entry of a tag, or nullptr (for tests and tools; no warning).
    [[nodiscard]] Audio* entry(const std::string& tag);

private:
    /// Takes the own source and builds the table, once (also when a tag is asked for before start).
    void ensureReady();
    /// The entry, or nullptr after logging the missing-tag warning.
    Audio* require(const std::string& tag);
    /// The entry's dedicated source, or nullptr after logging `warning` followed by `suffix`.
    engine::AudioSource* dedicatedSource(Audio& a, const char* warning, const std::string& suffix);
    void countPlay(const std::string& tag);

    bool tableBuilt_ = false;
    engine::Tween backgroundVolume_;
    engine::Tween backgroundPitch_;
};

template <>
struct engine::StructFields<AudioManager::Audio> {
    static constexpr bool defined = true;
    static void describe(StructDescriptor<AudioManager::Audio>& d);
};

namespace game {
/// Registers AudioManager with its fields, static instance and operations.
void registerAudioManager(engine::TypeRegistry& registry);
}  // namespace game
