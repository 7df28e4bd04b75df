#pragma once
// A camera behind the main one that paints the whole screen with the same view, so the bars
// that the portrait fitting leaves around the play area show the sky and the tower going on
// instead of black. It sits on a child of the main camera (so it follows it) and takes the
// main camera's size each frame (the fitting may change it whenever the screen changes).
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace MgPrincessClimber {

class BackdropCamera : public engine::Behaviour {
public:
    /// The camera whose view is continued (scene data; the parent's camera when empty).
    engine::Ref<engine::Camera> source;

    void lateUpdate() override;

private:
    void match();
};

void registerBackdropCamera(engine::TypeRegistry& registry);

}  // namespace MgPrincessClimber
