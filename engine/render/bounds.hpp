#pragma once
// An axis-aligned box in world space: what a drawable covers.
#include <algorithm>

#include "engine/base/math.hpp"

namespace engine {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  ///< half the size

    /// The box from its two corners.
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    [[nodiscard]] Vec3 min() const { return center - extents; }
    [[nodiscard]] Vec3 max() const { return center + extents; }
    [[nodiscard]] Vec3 size() const { return extents * 2.f; }
    /// Grows the box to hold `p`.
    void encapsulate(Vec3 p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    /// Whether the point lies inside or on the box in x and y (z ignored, as for 2D hit tests).
    [[nodiscard]] bool contains2D(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
