#pragma once
// Scene-change controls that scene data attaches to buttons and screens: ChangeScene (at once or
// under a FadeTransition), OpenPanel, and SoundTransition (a sound that outlives a scene change).
#include <string>

#include "engine/audio/clip_field.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class AudioSource;
class Button;
class GameObject;
}  // namespace engine

class FadeTransition;

class ChangeScene : public engine::Behaviour {
public:
    std::string sceneName;
    /// The button on the same object triggers the change (one is added when there is none).
    bool runOnClick = true;
    /// Change the scene under a copy of `fade`.
    bool hasFadeTransition = false;
    engine::Ref<FadeTransition> fade;
    /// Invoked just before the scene is loaded.
    engine::ActionList beforeChange;
    engine::ClipPtr sound;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::Button> button;

    void start() override;
    /// Changes the scene now (under the fade when there is one).
    void load();
    /// The same, to `name` (stored in sceneName first).
    void load(std::string name);

private:
    void setUp();
    void click();
    void sceneLoad();
    void playSound();
    bool setUp_ = false;
    bool broken_ = false;
};

class OpenPanel : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> panel;
    engine::ClipPtr sound;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::Button> button;

    void start() override;
    void ShowPanel();
};

class SoundTransition : public engine::Behaviour {
public:
    engine::ClipPtr sound;
    engine::Ref<engine::AudioSource> soundSource;
    /// The sound has been started.
    bool isInit = false;

    void start() override;
    /// Ends the object once its started sound has stopped.
    void update() override;
    void setSound(engine::ClipPtr clip);
    /// Plays the sound and keeps the object through scene loads until it ends.
    void playSound();

private:
    engine::AudioSource& source();
};

namespace game {
void registerSceneChangeControls(engine::TypeRegistry& registry);
}
