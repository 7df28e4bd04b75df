/*
 * Compares the main camera's viewport with the full screen each frame and switches the backdrop
 * camera to match.
 */
#include "game/minigames/pick/letterbox_backdrop.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"

void LetterboxBackdrop::lateUpdate() {
    if (!backdrop) backdrop = gameObject().getComponent<engine::Camera>();
    engine::Camera* own = backdrop.get();
    if (!own) return;
    const engine::Camera* main = engine::Camera::main(world());
    // Without a main camera, or when the backdrop camera is itself the main one, it counts as no
    // bars.
    const bool bars = main && main != own && main->rect != engine::Rect{0, 0, 1, 1};
    if (own->enabled() != bars) own->setEnabled(bars);
}

void registerLetterboxBackdrop(engine::TypeRegistry& registry) {
    registry.add<LetterboxBackdrop>("LetterboxBackdrop").field("backdrop", &LetterboxBackdrop::backdrop);
}
