/*
 * Two timed start-up steps, each begun in start() as a sequence. The logo screen gathers its
 * images, waits, then triggers the scene change beside it and tells its listeners. The scene
 * loader waits, starts a background load and polls it once a frame, while update() pulses the
 * text.
 */
#include "game/shell/load_screen.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/shell/change_scene.hpp"

void LoadScreen::start() {
    image = gameObject().getComponent<engine::UiImage>();
    changeScene = gameObject().getComponent<ChangeScene>();
    if (image) logoColor = image->color;
    // The list is also a registered field, so it is emptied first to avoid adding to entries from
    // scene data.
    imageChilds.clear();
    for (engine::UiImage* i : gameObject().getComponentsInChildren<engine::UiImage>(true)) imageChilds.emplace_back(i);
    startSequence(hide(), "hide");
}

engine::Sequence LoadScreen::hide() {
    co_await engine::wait(0.5f);
    if (changeScene) changeScene->load();
    onHide.invoke();
}

void SceneLoader::start() {
    // Set before the 1.5 s wait, so the text already pulses during it.
    loadScene = true;
    startSequence(LoadNewScene(), "LoadNewScene");
}

engine::Sequence SceneLoader::LoadNewScene() {
    co_await engine::wait(1.5f);
    load_ = world().scenes().loadSceneAsync(scene);
    while (!load_->isDone()) co_await engine::nextFrame();
}

void SceneLoader::update() {
    if (!loadScene || !loadingText) return;
    // A triangle wave: up from 0 to 1 in the first second of every two, back down in the second.
    const float t = world().time().time();
    // For example t = 0.5 gives 1 - |0.5 - 1| = 0.5, t = 1 gives 1, and t = 3.75 wraps to 1.75 and
    // gives 0.25.
    loadingText->color.a = 1.f - std::fabs(std::fmod(t, 2.f) - 1.f);
}

namespace game {
void registerLoadScreens(engine::TypeRegistry& registry) {
    registry.add<LoadScreen>("LoadScreen")
        .field("logoColor", &LoadScreen::logoColor)
        .field("image", &LoadScreen::image)
        .field("onHide", &LoadScreen::onHide)
        .field("imageChilds", &LoadScreen::imageChilds)
        .field("childColor", &LoadScreen::childColor)
        .field("changeScene", &LoadScreen::changeScene);
    registry.add<SceneLoader>("SceneLoader")
        .field("loadScene", &SceneLoader::loadScene)
        .field("scene", &SceneLoader::scene)
        .field("loadingText", &SceneLoader::loadingText);
}
}  // namespace game
