#pragma once
// Two more start-up screens for scene data: LoadScreen, a logo screen that hands over through
// its ChangeScene half a second after it first runs, and SceneLoader, which loads a scene by
// index in the background after 1.5 s while its "loading" sprite pulses.
#include <memory>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class AsyncOperation;
class SpriteRenderer;
class UiImage;
}  // namespace engine

class ChangeScene;

class LoadScreen : public engine::Behaviour {
public:
    /// The colour of its own image when it first ran.
    engine::Color logoColor{1, 1, 1, 1};
    engine::Ref<engine::UiImage> image;
    /// Invoked when it hands over.
    engine::ActionList onHide;
    /// Every image on it and below it.
    std::vector<engine::Ref<engine::UiImage>> imageChilds;
    engine::Color childColor{1, 1, 1, 1};
    engine::Ref<ChangeScene> changeScene;

    void start() override;

private:
    engine::Sequence hide();
};

class SceneLoader : public engine::Behaviour {
public:
    /// Set once the load has been started.
    bool loadScene = false;
    /// Index in the scene list of the scene to load.
    int scene = 1;
    /// Pulses (alpha 0 -> 1 -> 0 every 2 s) while loading.
    engine::Ref<engine::SpriteRenderer> loadingText;

    void start() override;
    void update() override;

private:
    engine::Sequence LoadNewScene();
    std::shared_ptr<engine::AsyncOperation> load_;
};

namespace game {
void registerLoadScreens(engine::TypeRegistry& registry);
}
