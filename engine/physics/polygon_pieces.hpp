#pragma once
// Private to engine/physics: splits an outline into convex pieces Box2D accepts.
#include <vector>

#include "engine/base/math.hpp"

namespace engine::physics_detail {

/// Closer points than this are one point (a little above Box2D's own welding distance).
constexpr float kWeldDistance = 0.003f;

/// Convex pieces of a simple polygon (any winding), each with 3 to 8 points that Box2D can take
/// without complaint. Pieces too small or thin for Box2D are left out, so a shape shrunk to
/// nearly nothing yields no pieces at all. A self-crossing outline falls back to its hull.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& outline);

}  // namespace engine::physics_detail
