#include "game/interaction/ui_pointer.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_raycast.hpp"

bool pointerOverUI(engine::World& world) {
    const engine::InputState* input = world.service<engine::InputState>();
    if (!input) return false;
    // Where the platform puts the mouse; on touch screens that is where the first finger is
    // (or last was), as the platform's emulated mouse.
    const glm::vec2 p = input->pointer().position;
    return engine::UiRaycast::isPointerOverUi(world, {p.x, p.y});
}
