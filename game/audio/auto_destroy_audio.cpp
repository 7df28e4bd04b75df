/*
 * Plays a clip on a separate object that outlives its requester. Either start or an earlier Play
 * makes that object once and hands it the clip; its component finds or adds an audio source in
 * awake, and from Play onwards update polls the source and destroys the object when playback ends.
 */
#include "game/audio/auto_destroy_audio.hpp"

#include "engine/audio/clip_field.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

void AutoDestroyAudio::start() { makeObject(); }

void AutoDestroyAudio::makeObject() {
    // made_ is never reset, so after the throw-away object has gone a further Play makes no second
    // one.
    if (made_) return;
    made_ = true;
    engine::GameObject* g = world().createObject("AutoDestroyAudio");
    auto* player = g->addComponent<AutoDestroyAudioObject>();
    // Needs audioSource, which awake fills in; without it the clip is dropped.
    player->setAudioSource(audioClip);
    gameObjectAudio = g;
    autoDestroyAudioObject = player;
}

void AutoDestroyAudio::Play() {
    makeObject();
    if (auto* p = autoDestroyAudioObject.get()) p->Play();
}

void AutoDestroyAudio::destroy() {
    if (auto* g = gameObjectAudio.get()) world().destroy(g);
}

void AutoDestroyAudioObject::awake() {
    // A copy of a live player already carries its source.
    auto* s = gameObject().getComponent<engine::AudioSource>();
    audioSource = s ? s : gameObject().addComponent<engine::AudioSource>();
}

void AutoDestroyAudioObject::update() {
    // Before Play a silent source means "not started", not "finished", so the object must wait.
    if (!isPlay) return;
    auto* s = audioSource.get();
    if (!s || !s->isPlaying()) world().destroy(&gameObject());
}

void AutoDestroyAudioObject::setAudioSource(engine::ClipPtr clip) {
    // The name is read first because the clip is moved away below.
    gameObject().setName(clip ? clip->name : "none");
    if (auto* s = audioSource.get()) s->setClip(std::move(clip));
}

void AutoDestroyAudioObject::Play() {
    if (auto* s = audioSource.get()) s->play();
    isPlay = true;
}

namespace game {
void registerAutoDestroyAudio(engine::TypeRegistry& registry) {
    registry.add<AutoDestroyAudio>("AutoDestroyAudio")
        .field("audioClip", &AutoDestroyAudio::audioClip)
        .field("gameObjectAudio", &AutoDestroyAudio::gameObjectAudio)
        .field("autoDestroyAudioObject", &AutoDestroyAudio::autoDestroyAudioObject)
        .op("Play", &AutoDestroyAudio::Play)
        .op("destroy", &AutoDestroyAudio::destroy);
    registry.add<AutoDestroyAudioObject>("AutoDestroyAudioObject")
        .field("audioSource", &AutoDestroyAudioObject::audioSource)
        .field("isPlay", &AutoDestroyAudioObject::isPlay)
        .op("setAudioSource", &AutoDestroyAudioObject::setAudioSource)
        .op("Play", &AutoDestroyAudioObject::Play);
}
}  // namespace game
