#pragma once
// Fills the bars the camera fitting leaves beside the picture on screens wider than it allows:
// the camera on this object (full screen, below the main camera, drawing the scene's backdrop)
// is switched on only while the main camera's viewport leaves part of the screen uncovered, so
// on every other screen the backdrop costs nothing.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

class LetterboxBackdrop : public engine::Behaviour {
public:
    /// The camera that draws the backdrop; the one on this object when not set.
    engine::Ref<engine::Camera> backdrop;

    /// After the camera fitting's frame step, so the main camera's viewport is this frame's.
    void lateUpdate() override;
};

void registerLetterboxBackdrop(engine::TypeRegistry& registry);
