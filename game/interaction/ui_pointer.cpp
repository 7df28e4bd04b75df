#include "game/interaction/ui_pointer.hpp"

#include "engine/core/world.hpp"

bool pointerOverUI(engine::World& /*world*/) {
    // Wired to the UI event system's ray-cast once engine/ui provides it.
    return false;
}
