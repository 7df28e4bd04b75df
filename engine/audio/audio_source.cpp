/*
 * Keeps a component's sound settings and the ids of the mixer voices it started, and turns
 * settings and play requests into calls on its world's mixer. The setters for volume, pitch, loop
 * and mute store the value first and then push it to the running voices, so a setting holds even
 * while no mixer can be reached. An id may outlive its voice: nothing is reported back when a
 * sound ends, and the mixer ignores ids that no longer match a playing voice.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Null and an empty name both clear the clip. A value of another type, such as 5, throws and
// leaves `out` as it was.
void FieldTraits<ClipPtr>::fromJson(const Json& j, ClipPtr& out, ReferenceResolver*) {
    if (j.is_null()) {
        out = nullptr;
        return;
    }
    if (!j.is_string()) throw FieldError("expected a clip name, got " + j.dump());
    const std::string name = j.get<std::string>();
    out = name.empty() ? nullptr : AudioService::findClip(name);
}

namespace {
// std::clamp lets NaN through, so non-finite input is turned to 0 first; infinity therefore means
// silence, not full volume.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
}  // namespace

// The voice ids are left at their defaults: with a shared id, stopping the copy would cut off the
// original's sound.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      playOnAwake(o.playOnAwake),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_) {}

// Null while the component has no game object, so callers check the result before use.
Mixer* AudioSource::mixer() const {
    if (!gameObjectPtr()) return nullptr;
    return &AudioService::of(world()).mixer();
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

void AudioSource::setClip(ClipPtr clip) {
    // Setting the same clip again returns early and does not interrupt it.
    if (clip == clip_) return;
    clip_ = std::move(clip);
    if (main_ != kNoVoice) {
        if (Mixer* m = mixer()) m->stop(main_);
        main_ = kNoVoice;
    }
}

void AudioSource::setVolume(float volume) {
    volume_ = clamp01(volume);
    Mixer* m = mixer();
    if (!m) return;
    m->setVolume(main_, gainOf(1.f));
    // Each gain is worked out anew from the stored scale, so a one-shot comes back at its own
    // level after the volume was 0: volume 0.5 with scale 0.4 gives 0.2.
    for (const OneShot& s : oneShots_) m->setVolume(s.voice, gainOf(s.scale));
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::max(pitch, 0.f) : 1.f;
    Mixer* m = mixer();
    if (!m) return;
    m->setPitch(main_, pitch_);
    for (const OneShot& s : oneShots_) m->setPitch(s.voice, pitch_);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (Mixer* m = mixer()) m->setLoop(main_, loop_);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    // The volume itself does not change; the call makes gainOf() run again with the new mute state
    // for every voice.
    setVolume(volume_);
}

void AudioSource::play() {
    Mixer* m = mixer();
    if (!m) return;
    // The earlier main voice ends before the checks below, so a call without a clip still silences
    // it.
    m->stop(main_);
    main_ = kNoVoice;
    if (!clip_ || !isActiveAndEnabled()) return;
    main_ = m->play(clip_, gainOf(1.f), pitch_, loop_);
}

bool AudioSource::playOneShot(ClipPtr clip, float volumeScale) {
    Mixer* m = mixer();
    if (!m || !clip || !isActiveAndEnabled()) return false;
    // Finished one-shots are dropped here, which keeps the list from growing with each sound
    // played.
    pruneOneShots(*m);
    // The scale has no upper limit here; the mixer clamps the product. Volume 0.5 with scale 3
    // asks for 1.5 and plays at 1, and a later volume of 0.2 gives 0.6.
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.f) : 0.f;
    const VoiceId v = m->play(std::move(clip), gainOf(scale), pitch_, false);
    if (v == kNoVoice) return false;
    oneShots_.push_back({v, scale});
    return true;
}

void AudioSource::pruneOneShots(Mixer& m) {
    std::erase_if(oneShots_, [&m](const OneShot& s) { return !m.isPlaying(s.voice); });
}

void AudioSource::stop() {
    Mixer* m = mixer();
    if (m) {
        m->stop(main_);
        for (const OneShot& s : oneShots_) m->stop(s.voice);
    }
    main_ = kNoVoice;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    const Mixer* m = mixer();
    return m && main_ != kNoVoice && m->isPlaying(main_);
}

float AudioSource::time() const {
    const Mixer* m = mixer();
    return m && main_ != kNoVoice ? m->positionSeconds(main_) : 0.f;
}

float AudioSource::clipLength() const { return clip_ ? clip_->length() : 0.f; }

int AudioSource::oneShotsPlaying() const {
    const Mixer* m = mixer();
    if (!m) return 0;
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [m](const OneShot& s) { return m->isPlaying(s.voice); }));
}

// Writable properties go through the setters, so loaded or tweened values are clamped and reach
// playing voices.
void registerAudioSource(TypeRegistry& registry) {
    using S = AudioSource;
    registry.add<S>("AudioSource")
        .property<ClipPtr>("clip", [](const S& s) { return s.clip(); }, [](S& s, ClipPtr c) { s.setClip(std::move(c)); })
        .property<float>("volume", [](const S& s) { return s.volume(); }, [](S& s, float v) { s.setVolume(v); })
        .property<float>("pitch", [](const S& s) { return s.pitch(); }, [](S& s, float v) { s.setPitch(v); })
        .property<bool>("loop", [](const S& s) { return s.loop(); }, [](S& s, bool v) { s.setLoop(v); })
        .property<bool>("mute", [](const S& s) { return s.mute(); }, [](S& s, bool v) { s.setMute(v); })
        .property<bool>("enabled", [](const S& s) { return s.enabled(); }, [](S& s, bool v) { s.setEnabled(v); })
        .field("playOnAwake", &S::playOnAwake)
        // Run-time state, readable by queries; loading them from data changes nothing.
        .property<bool>("isPlaying", [](const S& s) { return s.isPlaying(); }, {})
        .property<float>("time", [](const S& s) { return s.time(); }, {})
        .property<float>("length", [](const S& s) { return s.clipLength(); }, {})
        .op("play", &S::play)
        .op("playOneShot", &S::playOneShot)
        .op("stop", &S::stop)
        .op("isPlaying", &S::isPlaying);
}

}  // namespace engine
