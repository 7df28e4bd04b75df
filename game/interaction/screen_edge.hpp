#pragma once
// Where a UI element goes to be just off screen: its position moved by one screen height or
// width. UI lives on screen-space canvases whose world units are screen pixels.
#include "engine/base/math.hpp"

namespace engine {
class World;
}

/// Off-screen position for direction 0 Top, 1 Right, 2 Bottom, 3 Left; any other value keeps `pos`.
engine::Vec2 screenEdgeOffset(engine::World& world, engine::Vec2 pos, int direction);
