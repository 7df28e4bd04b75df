/*
 * Gives scene objects three controls: one that changes the scene, one that opens a panel and one
 * that plays a sound across a scene load. ChangeScene prepares itself once in setUp(), then a
 * click or load() either calls sceneLoad() directly or begins the fade, which calls sceneLoad()
 * back at full cover. SoundTransition keeps its object alive from playSound() until update() sees
 * that the sound has ended.
 */
#include "game/shell/change_scene.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "game/shell/fade_transition.hpp"

namespace {
// Adds a new source on each call, with play-on-awake off so that the clip waits for an explicit
// play().
engine::AudioSource* quietSource(engine::GameObject& g, const engine::ClipPtr& clip) {
    auto* a = g.addComponent<engine::AudioSource>();
    a->playOnAwake = false;
    a->setClip(clip);
    return a;
}
}  // namespace

// ------------------------------------------------------------------ ChangeScene

void ChangeScene::start() { setUp(); }

// Runs from start() or from an earlier load(), whichever comes first. Without the guard a second
// run would add another click listener and another copy of the fade.
void ChangeScene::setUp() {
    if (setUp_) return;
    setUp_ = true;
    button = gameObject().getComponent<engine::Button>();
    if (!button && runOnClick) button = gameObject().addComponent<engine::Button>();
    if (hasFadeTransition) {
        if (fade) {
            // A copy of our own: the fade destroys itself at the end and carries our load.
            engine::GameObject& original = fade->gameObject();
            engine::GameObject* copy = world().instantiate(original);
            copy->transform().setPosition(original.transform().position());
            copy->transform().setRotation(engine::Quat(1, 0, 0, 0));
            fade = copy->getComponent<FadeTransition>();
            // The load waits for full cover, so the old scene is hidden before it goes.
            if (fade) fade->onFadeOut(engine::Callback<>::bind(this, &ChangeScene::sceneLoad));
        } else {
            engine::log::error("Add FadeTransition obj, or unselect hasFadeTransition");
            // From here on click() and load() do nothing at all, not even play the sound.
            broken_ = true;
        }
    }
    if (runOnClick && button) button->onClick.addListener(engine::Callback<>::bind(this, &ChangeScene::click));
    if (sound) audio = quietSource(gameObject(), sound);
}

void ChangeScene::click() {
    if (broken_) return;
    if (hasFadeTransition) {
        if (fade) fade->BeginFade();
    } else {
        sceneLoad();
    }
    playSound();
}

void ChangeScene::load() {
    // Other code may call load() before this component has started, when the fade copy and the
    // sound source do not exist yet.
    setUp();
    if (broken_) return;
    if (hasFadeTransition) {
        if (fade) fade->BeginFade();
    } else {
        sceneLoad();
    }
    playSound();
}

void ChangeScene::load(std::string name) {
    // The name is kept, so later clicks go there too. It is read only when sceneLoad() runs:
    // calling this with "B" while a fade towards "A" is still covering ends in "B".
    sceneName = std::move(name);
    load();
}

void ChangeScene::sceneLoad() {
    // Listeners run before sceneName is read, so they still act on the old scene and may even
    // change the target.
    beforeChange.invoke();
    world().scenes().loadScene(sceneName);
}

void ChangeScene::playSound() {
    // The source is made in setUp() only if a sound was set by then, hence both checks.
    if (sound && audio) audio->play();
}

// ------------------------------------------------------------------ OpenPanel

void OpenPanel::start() {
    button = gameObject().getComponent<engine::Button>();
    if (!button) button = gameObject().addComponent<engine::Button>();
    if (sound) audio = quietSource(gameObject(), sound);
    button->onClick.addListener(engine::Callback<>::bind(this, &OpenPanel::ShowPanel));
}

void OpenPanel::ShowPanel() {
    if (panel) panel->setActive(true);
    if (sound && audio) audio->play();
}

// ------------------------------------------------------------------ SoundTransition

void SoundTransition::start() {
    isInit = false;
    if (sound) soundSource = quietSource(gameObject(), sound);
}

// Creates the source on first need, so setSound() and playSound() also work when start() had no
// clip to make one for.
engine::AudioSource& SoundTransition::source() {
    if (!soundSource) soundSource = quietSource(gameObject(), nullptr);
    return *soundSource;
}

void SoundTransition::setSound(engine::ClipPtr clip) {
    // One source is enough: a second call only changes its clip.
    source().setClip(clip);
    // Moved last, since the source must receive the clip before the parameter is emptied.
    sound = std::move(clip);
}

void SoundTransition::playSound() {
    if (!sound) return;
    source().play();
    isInit = true;
    world().dontDestroyOnLoad(&gameObject());
}

void SoundTransition::update() {
    // isInit is needed because a source that has not begun is not playing either; without it the
    // object would be destroyed before its sound was heard.
    if (sound && isInit && soundSource && !soundSource->isPlaying()) world().destroy(&gameObject());
}

// ------------------------------------------------------------------ registration

namespace game {
void registerSceneChangeControls(engine::TypeRegistry& registry) {
    // load() is overloaded, so each form is registered under its own name through a lambda instead
    // of a member pointer.
    registry.add<ChangeScene>("ChangeScene")
        .field("sceneName", &ChangeScene::sceneName)
        .field("runOnClick", &ChangeScene::runOnClick)
        .field("hasFadeTransition", &ChangeScene::hasFadeTransition)
        .field("fade", &ChangeScene::fade)
        .field("beforeChange", &ChangeScene::beforeChange)
        .field("sound", &ChangeScene::sound)
        .field("audio", &ChangeScene::audio)
        .field("button", &ChangeScene::button)
        .op("load", 0,
            [](ChangeScene& c, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
                c.load();
                return nullptr;
            })
        .op("loadScene", 1,
            [](ChangeScene& c, const std::vector<engine::Json>& a, engine::ReferenceResolver*) -> engine::Json {
                if (!a.at(0).is_string()) throw engine::FieldError("argument 1: expected a scene name");
                c.load(a[0].get<std::string>());
                return nullptr;
            });
    registry.add<OpenPanel>("OpenPanel")
        .field("panel", &OpenPanel::panel)
        .field("sound", &OpenPanel::sound)
        .field("audio", &OpenPanel::audio)
        .field("button", &OpenPanel::button)
        .op("ShowPanel", &OpenPanel::ShowPanel);
    registry.add<SoundTransition>("SoundTransition")
        .field("sound", &SoundTransition::sound)
        .field("soundSource", &SoundTransition::soundSource)
        .field("isInit", &SoundTransition::isInit)
        .op("setSound", &SoundTransition::setSound)
        .op("playSound", &SoundTransition::playSound);
}
}  // namespace game
