#pragma once
// An abstract base for minigame controllers: panels from the scene data, the audio source of
// its object, and Init on the first run. No minigame derives from it yet.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class AudioSource;
class TypeRegistry;
}  // namespace engine

class MinigameBaseController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> screenPanel;
    engine::Ref<engine::GameObject> minigamePanel;

    virtual void Init() = 0;
    virtual void Restart() = 0;
    virtual void Exit() = 0;

    /// Takes the object's audio source, marks the first run and calls Init.
    void start() override;
    /// Plays `clip` on the audio source and returns its length in seconds (0 without either).
    float playAudioClip(engine::ClipPtr clip);

protected:
    friend void registerMinigameBaseController(engine::TypeRegistry&);
    engine::Ref<engine::AudioSource> audioSource;
    bool startFunctionRun = false;
};

void registerMinigameBaseController(engine::TypeRegistry& registry);
