/*
 * Keeps the camera on this object at the orthographic size of a source camera, and lets it draw to
 * the full screen only while the source leaves part of the screen uncovered.
 */
#include "game/interaction/backdrop_camera.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

void BackdropCamera::start() { match(); }
void BackdropCamera::lateUpdate() { match(); }

void BackdropCamera::match() {
    engine::Camera* own = gameObject().getComponent<engine::Camera>();
    // An empty source is looked up again on each call until the parent has a camera.
    if (!source && transform().parent()) source = transform().parent()->gameObject().getComponent<engine::Camera>();
    if (!own || !source) return;
    own->orthographicSize = source->orthographicSize;
    own->rect = {0, 0, 1, 1};
    const engine::Rect& r = source->rect;
    // The margins absorb rounding: a width of 0.9995 counts as full, 0.99 as leaving a bar.
    const bool bars = r.x > 0.0005f || r.y > 0.0005f || r.width < 0.999f || r.height < 0.999f;
    // A second full-screen draw costs as much as the first; without bars nothing of it shows.
    if (own->enabled() != bars) own->setEnabled(bars);
}

void registerBackdropCamera(engine::TypeRegistry& registry) {
    registry.add<BackdropCamera>("BackdropCamera").field("source", &BackdropCamera::source);
}
