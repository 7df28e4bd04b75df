#pragma once
// The UI pointer test shared by the touch receivers and the world buttons.
namespace engine {
class World;
}

/// Whether the pointer (the mouse, or on touch screens the first touch) is over any UI element.
bool pointerOverUI(engine::World& world);
