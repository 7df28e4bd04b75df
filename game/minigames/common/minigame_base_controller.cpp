/*
 * Gives minigame controllers a common start and a simple way to play one clip.
 */
#include "game/minigames/common/minigame_base_controller.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

void MinigameBaseController::start() {
    audioSource = gameObject().getComponent<engine::AudioSource>();
    // The audio source and the flag are set before Init, so a derived Init can already call
    // playAudioClip.
    startFunctionRun = true;
    Init();
}

float MinigameBaseController::playAudioClip(engine::ClipPtr clip) {
    // A missing source or clip gives length 0, so a caller that waits for the result goes on at
    // once.
    if (!audioSource || !clip) return 0;
    audioSource->setClip(clip);
    audioSource->play();
    return clip->length();
}

void registerMinigameBaseController(engine::TypeRegistry& registry) {
    using M = MinigameBaseController;
    registry.add<M>("MinigameBaseController")
        .field("screenPanel", &M::screenPanel)
        .field("minigamePanel", &M::minigamePanel)
        .field("audioSource", &M::audioSource)
        .field("startFunctionRun", &M::startFunctionRun)
        .op("Init", &M::Init)
        .op("Restart", &M::Restart)
        .op("Exit", &M::Exit)
        .op("playAudioClip", &M::playAudioClip);
}
