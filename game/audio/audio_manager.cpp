/*
 * Plays sounds by tag from a table that is built once, on start or on the first lookup. Each tag
 * maps to an index into audios; the play and fade calls look the row up, choose a source and then
 * act on it, logging a warning and giving up when either is absent. Rate limits live in the rows
 * themselves as the game time of the last play. Fades and pitch changes over time are tweens: the
 * background's are held in members, while those on dedicated sources are found again through the
 * source pointer.
 */
#include "game/audio/audio_manager.hpp"

#include "engine/audio/clip_field.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

engine::Ref<AudioManager> AudioManager::instance;

void engine::StructFields<AudioManager::Audio>::describe(StructDescriptor<AudioManager::Audio>& d) {
    using A = AudioManager::Audio;
    d.field("tag", &A::tag)
        .field("clip", &A::clip)
        .field("audioSource", &A::audioSource)
        .field("minTime", &A::minTime)
        .field("useCustomTime", &A::useCustomTime)
        .field("customTagTime", &A::customTagTime)
        .field("timeElpse", &A::timeElpse);
}

namespace {

// Starts from whatever volume the source has now, so set the starting volume before calling. The
// source is also the tween's target, which is how tween::kill(s) reaches it later.
engine::Tween tweenVolume(engine::AudioSource* s, float to, float time) {
    return engine::tween::to(
        s, [s] { return s->volume(); }, [s](float v) { s->setVolume(v); }, to, time);
}

engine::Tween tweenPitch(engine::AudioSource* s, float to, float time) {
    return engine::tween::to(
        s, [s] { return s->pitch(); }, [s](float v) { s->setPitch(v); }, to, time);
}

}  // namespace

// Copying the dictionary is sound because it holds indexes, not pointers into the other object's
// audios. The members are listed by hand, so a new field that copies should keep must be added
// here.
AudioManager::AudioManager(const AudioManager& o)
    : engine::Behaviour(o),
      audios(o.audios),
      backgroundSound(o.backgroundSound),
      clipsDictionary(o.clipsDictionary),
      clipsTags(o.clipsTags),
      mainAudio(o.mainAudio),
      tableBuilt_(o.tableBuilt_) {}

// The first manager to wake keeps the instance, and a later one destroys its own whole game
// object. Once the holder is destroyed the reference reads as empty, and the next manager can take
// its place.
void AudioManager::awake() {
    AudioManager* current = instance.get();
    if (!current) {
        instance = this;
    } else if (current != this) {
        world().destroy(&gameObject());
    }
}

void AudioManager::start() { ensureReady(); }

void AudioManager::ensureReady() {
    if (tableBuilt_) return;
    // From here on the table is fixed: rows added to audios or tags renamed later are not picked
    // up.
    tableBuilt_ = true;
    mainAudio = gameObject().getComponent<engine::AudioSource>();
    clipsDictionary.clear();
    clipsTags.clear();
    for (std::size_t i = 0; i < audios.size(); ++i) {
        const std::string& tag = audios[i].tag;
        if (!clipsDictionary.emplace(tag, i).second) {
            // A second row would shadow the first one's timer: keep the first, say so.
            engine::log::warning("AudioManager: the tag \"", tag, "\" is listed twice; the first entry is kept");
            continue;
        }
        clipsTags.push_back(tag);
    }
}

AudioManager::Audio* AudioManager::entry(const std::string& tag) {
    ensureReady();
    auto it = clipsDictionary.find(tag);
    // The index is checked again because audios is public and may have shrunk since the table was
    // built.
    return it == clipsDictionary.end() || it->second >= audios.size() ? nullptr : &audios[it->second];
}

AudioManager::Audio* AudioManager::require(const std::string& tag) {
    Audio* a = entry(tag);
    if (!a) engine::log::warning("Error clip no encontrado", tag);
    return a;
}

engine::AudioSource* AudioManager::dedicatedSource(Audio& a, const char* warning, const std::string& suffix) {
    engine::AudioSource* s = a.audioSource.get();
    if (!s) engine::log::warning(warning, suffix);
    return s;
}

void AudioManager::countPlay(const std::string& tag) { world().counters().count("sound:" + tag); }

// Uses the row's own source if it has one, else the manager's. The pitch is set on the source
// itself, so it stays there after this clip.
void AudioManager::PlayClip(std::string tag, float vol, float pitch) {
    Audio* a = require(tag);
    if (!a) return;
    engine::AudioSource* src = a->audioSource ? a->audioSource.get() : mainAudio.get();
    if (!src) {
        engine::log::warning("Error se necesita un AudioSource", tag);
        return;
    }
    auto playNow = [&] {
        src->setPitch(pitch);
        // Only plays that the source accepted are counted.
        if (src->playOneShot(a->clip, vol)) countPlay(tag);
    };
    // Without a positive minTime the sound always goes through, and no timer is read or written.
    if (!(a->minTime > 0)) {
        playNow();
        return;
    }
    const float t = world().time().time();
    Audio* timer = a;
    // Rows that name the same customTagTime share one timer and so hold each other back, each by
    // its own minTime. If the named row does not exist, the row falls back to its own timer.
    if (a->useCustomTime) {
        timer = entry(a->customTagTime);
        if (!timer) {
            engine::log::warning("Error clip no encontrado", a->customTagTime);
            timer = a;
        }
    }
    // The gap must be strictly longer than minTime: with 0.1 and a last play at 5.0, a call at
    // 5.05 is dropped, while one at 5.2 plays and moves the timer to 5.2.
    if (a->minTime < t - timer->timeElpse) {
        playNow();
        timer->timeElpse = t;
    }
}

void AudioManager::StopAudios(engine::Ref<engine::AudioSource> source) {
    if (engine::AudioSource* s = source ? source.get() : mainAudio.get()) s->stop();
}

// Volume and pitch have separate tween handles, so a fade and a pitch change can run side by side,
// and each replaces only its own kind.
void AudioManager::FadeBackground(float vol, float time) {
    engine::AudioSource* bg = backgroundSound.get();
    if (!bg) {
        engine::log::warning("AudioManager: no background sound to fade");
        return;
    }
    // A newer fade replaces an older one, so the last call decides where the volume ends.
    backgroundVolume_.kill();
    backgroundVolume_ = tweenVolume(bg, vol, time);
}

void AudioManager::ChangePitchBG(float pitch, float time) {
    engine::AudioSource* bg = backgroundSound.get();
    if (!bg) {
        engine::log::warning("AudioManager: no background sound to change");
        return;
    }
    backgroundPitch_.kill();
    backgroundPitch_ = tweenPitch(bg, pitch, time);
}

// Needs a dedicated source and does not fall back to the manager's own, whose volume and loop flag
// would affect the other sounds played through it.
void AudioManager::PlayFadeAudio(std::string tag, float vol, float time, bool loop) {
    Audio* a = require(tag);
    if (!a) return;
    engine::AudioSource* s = dedicatedSource(*a, "Error se necesita un AudioSource", "");
    if (!s) return;
    s->setClip(a->clip);
    s->setVolume(0.f);
    s->setLoop(loop);
    // Ends earlier tweens on this source, including a fade-out that would stop it on completion.
    // It has to come before the new tween, which has the same target.
    engine::tween::kill(s);
    tweenVolume(s, vol, time);
    s->play();
    if (s->isPlaying()) countPlay(tag);
}

void AudioManager::StopAudioFade(std::string tag, float time) {
    Audio* a = require(tag);
    if (!a) return;
    engine::AudioSource* s = dedicatedSource(*a, "Error se necesita un AudioSource", "");
    if (!s) return;
    s->setClip(a->clip);
    engine::tween::kill(s);
    // The stop waits for the end of the fade; a PlayFadeAudio on the same source before then kills
    // this tween.
    tweenVolume(s, 0.f, time).onComplete(s, [s] { s->stop(); });
}

// Takes effect at once, with no tween, and only on a dedicated source.
void AudioManager::ChangePitchSound(std::string tag, float pitch) {
    Audio* a = require(tag);
    if (!a) return;
    if (engine::AudioSource* s = dedicatedSource(*a, "Se debe setear un audiosource para usar esta opcion", tag))
        s->setPitch(pitch);
}

namespace game {
void registerAudioManager(engine::TypeRegistry& registry) {
    using M = AudioManager;
    registry.add<M>("AudioManager")
        .field("audios", &M::audios)
        .field("backgroundSound", &M::backgroundSound)
        .field("mainAudio", &M::mainAudio)
        .field("clipsTags", &M::clipsTags)
        .property<engine::Json>(
            "clipsDictionary",
            [](const M& m) {
                engine::Json o = engine::Json::object();
                // Built afresh on each read by following the indexes into audios, so tools see the
                // current timers rather than a stored copy; indexes past the end are left out.
                for (const auto& [tag, i] : m.clipsDictionary)
                    if (i < m.audios.size()) o[tag] = engine::FieldTraits<M::Audio>::toJson(m.audios[i]);
                return o;
            },
            {})
        .staticField("instance", &M::instance)
        .op("PlayClip", &M::PlayClip)
        .op("StopAudios", &M::StopAudios)
        .op("FadeBackground", &M::FadeBackground)
        .op("ChangePitchBG", &M::ChangePitchBG)
        .op("PlayFadeAudio", &M::PlayFadeAudio)
        .op("StopAudioFade", &M::StopAudioFade)
        .op("ChangePitchSound", &M::ChangePitchSound);
}
}  // namespace game
