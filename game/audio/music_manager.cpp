/*
 * Keeps one looping music source alive across scenes and moves its volume during fades. awake
 * settles which player survives and binds the source; the track methods set a clip and then go
 * through Play. Timed starts and stops hand a coroutine to runFade, which allows one fade at a
 * time, since both kinds write the same source volume. The volume field holds the level to return
 * to, while the source's own volume may be part-way through a fade.
 */
#include "game/audio/music_manager.hpp"

#include <algorithm>

#include "engine/audio/clip_field.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"

engine::Ref<MusicManager> MusicManager::instance;

MusicManager::MusicManager(const MusicManager& o)
    : engine::Behaviour(o), tracks(o.tracks), defaultTrack(o.defaultTrack), sound(o.sound), volume(o.volume) {}

void MusicManager::awake() {
    MusicManager* current = instance.get();
    // A second player removes its own object and returns before touching the shared instance, so
    // the first one's music carries on.
    if (current && current != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());
    auto* s = gameObject().getComponent<engine::AudioSource>();
    if (!s) {
        engine::log::warning("Require a AudioSource component");
        s = gameObject().addComponent<engine::AudioSource>();
    }
    sound = s;
    // An empty source leaves an already assigned defaultTrack alone.
    if (s->clip()) defaultTrack = s->clip();
    s->setLoop(true);
    if (s->playOnAwake && !s->isPlaying()) s->play();
    volume = s->volume();
    // A missing key reads as 1; a stored value other than 1 disables the source.
    s->setEnabled(world().settings().getInt(KEY_MUSIC, 1) == 1);
}

// fadingOut_ stays true after a fade-out has finished, so it only counts while the sequence is
// still running.
bool MusicManager::fadingOut() const { return fadingOut_ && isSequenceRunning(fade_); }

void MusicManager::runFade(engine::Sequence fade, bool out) {
    // Two live fades would overwrite each other's volume every frame.
    stopSequence(fade_);
    fadingOut_ = out;
    fade_ = startSequence(std::move(fade));
}

void MusicManager::Play(float fadeDuration) {
    engine::AudioSource* s = sound.get();
    if (!s) return;
    // Music on its way out counts as stopped, so switching it back on is never swallowed.
    if (fadingOut()) {
        // The volume goes back before fadePlay reads it as its target. With volume 0.8 and a
        // fade-out that has reached 0.2, the fade-in would otherwise climb to 0.2 and then jump to
        // 0.8.
        stopSequence(fade_);
        s->setVolume(volume);
    } else if (s->isPlaying()) {
        return;
    }
    if (fadeDuration <= 0) {
        s->play();
        return;
    }
    runFade(fadePlay(fadeDuration), false);
}

void MusicManager::Stop(float fadeDuration) {
    engine::AudioSource* s = sound.get();
    if (!s || !s->isPlaying()) return;
    if (fadeDuration <= 0) {
        if (isSequenceRunning(fade_)) {
            // A fade cut short leaves the volume part-way: put it back for the next Play.
            stopSequence(fade_);
            s->setVolume(volume);
        }
        s->stop();
        return;
    }
    // A fade-out under way keeps its own duration; only a Stop of 0 or less cuts it short.
    if (fadingOut()) return;
    runFade(fadeStop(fadeDuration), true);
}

engine::Sequence MusicManager::fadePlay(float duration) {
    float elapsed = 0;
    engine::AudioSource* s = sound.get();
    if (!s) co_return;
    const float target = s->volume();
    s->play();
    while (elapsed < duration) {
        elapsed += world().time().deltaTime();
        // With target 0.8, duration 2 and frames of 0.5 s, the volume steps through 0.2, 0.4, 0.6
        // and 0.8; min stops a long last frame from overshooting. The source is looked up again
        // each frame because it may go away between frames.
        if (auto* src = sound.get()) src->setVolume(target * std::min(elapsed / duration, 1.f));
        co_await engine::nextFrame();
    }
    // Picks up a setVolume made during the fade, which the loop would have overwritten on its next
    // step.
    if (auto* src = sound.get()) src->setVolume(volume);
}

engine::Sequence MusicManager::fadeStop(float duration) {
    float elapsed = 0;
    engine::AudioSource* s = sound.get();
    if (!s) co_return;
    // Starts from the current level, so stopping in the middle of a fade-in causes no jump.
    const float start = s->volume();
    while (elapsed < duration) {
        elapsed += world().time().deltaTime();
        if (auto* src = sound.get()) src->setVolume(start - start * std::min(elapsed / duration, 1.f));
        co_await engine::nextFrame();
    }
    if (auto* src = sound.get()) {
        // Stop comes before the volume is restored, or the music would be heard at full level
        // again.
        src->stop();
        src->setVolume(volume);
    }
}

void MusicManager::setVolume(float v) {
    if (auto* s = sound.get()) s->setVolume(v);
    volume = v;
}

void MusicManager::playDefaultTrack(float fadeDuration) {
    if (auto* s = sound.get()) s->setClip(defaultTrack);
    Play(fadeDuration);
}

void MusicManager::playTrack(int index, float fadeDuration) {
    // Past the list (or before it) is the default track, the last of totalTracks().
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) {
        playDefaultTrack(fadeDuration);
        return;
    }
    if (auto* s = sound.get()) s->setClip(tracks[static_cast<std::size_t>(index)]);
    Play(fadeDuration);
}

// With three tracks this is 4: playTrack takes 0 to 2 from the list, and 3 gives the default.
int MusicManager::totalTracks() const { return static_cast<int>(tracks.size()) + 1; }

void MusicManager::mute(bool active) {
    if (auto* s = sound.get()) s->setMute(active);
}

void MusicManager::enabled(bool isEnabled) {
    // Stored before the source check, so the choice is kept even without a source.
    world().settings().setInt(KEY_MUSIC, isEnabled ? 1 : 0);
    engine::AudioSource* s = sound.get();
    if (!s) return;
    s->setEnabled(isEnabled);
    if (isEnabled) Play(0);
}

bool MusicManager::isEnabled() const {
    const engine::AudioSource* s = sound.get();
    return s && s->enabled();
}

namespace game {
void registerMusicManager(engine::TypeRegistry& registry) {
    using M = MusicManager;
    registry.add<M>("MusicManager")
        .field("tracks", &M::tracks)
        .field("defaultTrack", &M::defaultTrack)
        .field("sound", &M::sound)
        .field("volume", &M::volume)
        .staticField("instance", &M::instance)
        .op("Play", &M::Play)
        .op("Stop", &M::Stop)
        .op("setVolume", &M::setVolume)
        .op("playDefaultTrack", &M::playDefaultTrack)
        .op("playTrack", &M::playTrack)
        .op("totalTracks", &M::totalTracks)
        .op("mute", &M::mute)
        .op("enabled", static_cast<void (M::*)(bool)>(&M::enabled))
        .op("isEnabled", &M::isEnabled)
        .op("fadePlay", 1,
            [](M& m, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
                // Skips the checks in Play, so the fade runs even if music is already playing; a
                // duration of 0 goes straight to the nominal volume.
                m.runFade(m.fadePlay(engine::detail::argFromJson<float>(a, 0, r)), false);
                return nullptr;
            })
        .op("fadeStop", 1,
            [](M& m, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
                m.runFade(m.fadeStop(engine::detail::argFromJson<float>(a, 0, r)), true);
                return nullptr;
            });
}
}  // namespace game
