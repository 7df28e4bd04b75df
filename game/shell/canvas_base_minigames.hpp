#pragma once
// The UI canvas of every minigame scene: drawn in front of everything through the main camera,
// with its home button (child 0) in the corner that suits the scene's orientation, and the
// camera fitting that suits it attached to "Main Camera". The scene's name says portrait or
// landscape ("...Portrait", "...Landscape").
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

class CanvasBaseMinigames : public engine::Behaviour {
public:
    enum class Orientation { Left = 0, Right = 1, Custom = 2 };

    // Scene data
    Orientation position = Orientation::Left;

    // Run-time state
    engine::Ref<engine::Canvas> myCanvas;
    engine::Ref<engine::GameObject> myCam;
    /// Name of the scene that was active when the canvas was created.
    std::string myScene;
    engine::Ref<engine::RectTransform> homeButton;

    void awake() override;
    /// Places the home button and fits the camera for the scene's orientation.
    void CalculatePosition();
};

ENGINE_ENUM_NAMES(CanvasBaseMinigames::Orientation, {"Left", CanvasBaseMinigames::Orientation::Left},
                  {"Right", CanvasBaseMinigames::Orientation::Right},
                  {"Custom", CanvasBaseMinigames::Orientation::Custom});

namespace game {
void registerCanvasBaseMinigames(engine::TypeRegistry& registry);
}
