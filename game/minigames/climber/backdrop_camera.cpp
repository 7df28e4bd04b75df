/*
 * Copies the source camera's orthographic size to the camera on its own object once per frame and
 * sets that camera's rect to the full 0 to 1 range.
 */
#include "game/minigames/climber/backdrop_camera.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

namespace MgPrincessClimber {

void BackdropCamera::lateUpdate() { match(); }

void BackdropCamera::match() {
    engine::Camera* own = gameObject().getComponent<engine::Camera>();
    // Searched only while source is empty; a camera found on the parent is then kept.
    if (!source && transform().parent()) source = transform().parent()->gameObject().getComponent<engine::Camera>();
    if (!own || !source) return;
    own->orthographicSize = source->orthographicSize;
    own->rect = {0, 0, 1, 1};
}

void registerBackdropCamera(engine::TypeRegistry& registry) {
    registry.add<BackdropCamera>("MgPrincessClimber::BackdropCamera").field("source", &BackdropCamera::source);
}

}  // namespace MgPrincessClimber
