#pragma once
// A sound on an object: one clip played as the source's main voice (play, stop, loop), plus
// any number of overlapping play-once sounds. Volume, pitch and mute reach every voice of the
// source at once, so a tweened volume fades whatever it plays. Disabling the component or
// deactivating its object stops everything it plays.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/component.hpp"

namespace engine {

class TypeRegistry;

class AudioSource : public Component {
public:
    /// Plays the clip whenever the component becomes active and enabled (its creation included).
    bool playOnAwake = false;

    AudioSource() = default;
    /// A copy keeps the settings, not the sounds that play.
    AudioSource(const AudioSource& o);

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// The clip of play(); a different clip stops the main voice (play-once sounds go on).
    void setClip(ClipPtr clip);
    [[nodiscard]] const ClipPtr& clip() const { return clip_; }
    /// 0..1; applies at once to everything the source plays.
    void setVolume(float volume);
    [[nodiscard]] float volume() const { return volume_; }
    /// Playback speed and pitch (2 = an octave up, twice as fast); at least 0.
    void setPitch(float pitch);
    [[nodiscard]] float pitch() const { return pitch_; }
    /// Whether play() loops; applies to a playing main voice too.
    void setLoop(bool loop);
    [[nodiscard]] bool loop() const { return loop_; }
    /// Silences everything the source plays without stopping it.
    void setMute(bool mute);
    [[nodiscard]] bool mute() const { return mute_; }

    /// Plays the clip from its start (restarting the main voice). Does nothing without a clip
    /// or while the component is not active and enabled.
    void play();
    /// Plays `clip` once at volume × `volumeScale`, overlapping whatever plays already. False
    /// when nothing started (no clip, or the component is not active and enabled).
    bool playOneShot(ClipPtr clip, float volumeScale = 1.f);
    /// Stops the main voice and every play-once sound.
    void stop();
    /// Whether the main voice plays (play-once sounds do not count).
    [[nodiscard]] bool isPlaying() const;
    /// Seconds into the clip of the main voice; 0 when it does not play.
    [[nodiscard]] float time() const;
    /// Length of the clip in seconds (0 without one).
    [[nodiscard]] float clipLength() const;
    /// Play-once sounds still playing (tests, diagnostics).
    [[nodiscard]] int oneShotsPlaying() const;

private:
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    [[nodiscard]] Mixer* mixer() const;
    [[nodiscard]] float gainOf(float scale) const { return mute_ ? 0.f : volume_ * scale; }
    void pruneOneShots(Mixer& m);

    ClipPtr clip_;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    bool loop_ = false;
    bool mute_ = false;
    VoiceId main_ = kNoVoice;
    std::vector<OneShot> oneShots_;
};

/// Registers "AudioSource" with its fields and operations.
void registerAudioSource(TypeRegistry& registry);

}  // namespace engine
