#pragma once
// A camera behind a fitted one that paints the whole screen with the same view, so the bars a
// camera fitting leaves beside or around the play area show the scene going on instead of black.
// It sits on a child of the fitted camera (so it follows it) and takes that camera's size every
// frame (the fitting changes it whenever the screen does). While the fitted camera covers the
// whole screen there are no bars, and the backdrop switches its drawing off.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

class BackdropCamera : public engine::Behaviour {
public:
    /// The camera whose view is continued (scene data; the parent's camera when empty).
    engine::Ref<engine::Camera> source;

    void start() override;
    void lateUpdate() override;

private:
    void match();
};

void registerBackdropCamera(engine::TypeRegistry& registry);
