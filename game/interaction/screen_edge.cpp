/*
 * Shifts a position by one full screen width or height, with y growing upward: at 1920 by 1080,
 * direction 1 takes (100, 50) to (2020, 50) and direction 3 to (-1820, 50).
 */
#include "game/interaction/screen_edge.hpp"

#include "engine/render/screen.hpp"

engine::Vec2 screenEdgeOffset(engine::World& world, engine::Vec2 pos, int direction) {
    const engine::Screen& screen = engine::Screen::of(world);
    const auto w = static_cast<float>(screen.width());
    const auto h = static_cast<float>(screen.height());
    switch (direction) {
        case 0: return {pos.x, pos.y + h};
        case 1: return {pos.x + w, pos.y};
        case 2: return {pos.x, pos.y - h};
        case 3: return {pos.x - w, pos.y};
        default: return pos;
    }
}
