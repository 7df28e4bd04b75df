#pragma once
// A clip played on a throw-away object that removes itself once the clip has ended, so a sound
// can outlive whatever asked for it (a pickup that vanishes as its sound starts).
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

class AutoDestroyAudioObject;

/// Sits on a scene object; makes the throw-away object when it first runs.
class AutoDestroyAudio : public engine::Behaviour {
public:
    engine::ClipPtr audioClip;
    engine::Ref<engine::GameObject> gameObjectAudio;
    engine::Ref<AutoDestroyAudioObject> autoDestroyAudioObject;

    void start() override;
    /// Plays the clip on the throw-away object (made now if it does not exist yet).
    void Play();
    /// Destroys the throw-away object if it still exists.
    void destroy();

private:
    void makeObject();
    bool made_ = false;
};

/// The throw-away object's component: plays once, then destroys its own object.
class AutoDestroyAudioObject : public engine::Behaviour {
public:
    engine::Ref<engine::AudioSource> audioSource;
    bool isPlay = false;

    void awake() override;
    void update() override;

    /// Sets the clip and names the object after it ("none" without one).
    void setAudioSource(engine::ClipPtr clip);
    /// Starts playback; the object goes once the clip has ended.
    void Play();
};

namespace game {
/// Registers AutoDestroyAudio and AutoDestroyAudioObject.
void registerAutoDestroyAudio(engine::TypeRegistry& registry);
}  // namespace game
