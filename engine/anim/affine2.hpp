#pragma once
// A 2D affine transform (two axes and an origin): what a rig bone is in its rig's space.
#include <cmath>

#include <glm/vec2.hpp>

namespace engine {

/// Maps a point p to origin + p.x * x + p.y * y.
struct Affine2 {
    glm::vec2 x{1.0f, 0.0f};
    glm::vec2 y{0.0f, 1.0f};
    glm::vec2 origin{0.0f, 0.0f};

    /// Translate, then rotate (degrees, counter-clockwise), then scale, in that order towards the point.
    static Affine2 fromTRS(glm::vec2 position, float rotationDeg, glm::vec2 scale) {
        const float r = rotationDeg * 0.017453292519943295f;
        const float c = std::cos(r), s = std::sin(r);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
    }
    /// Transforms a point.
    [[nodiscard]] glm::vec2 apply(glm::vec2 p) const { return origin + x * p.x + y * p.y; }
    /// Transforms a direction (no translation).
    [[nodiscard]] glm::vec2 applyVector(glm::vec2 v) const { return x * v.x + y * v.y; }
    /// This transform after `inner`: (a * b).apply(p) == a.apply(b.apply(p)).
    [[nodiscard]] Affine2 operator*(const Affine2& inner) const {
        return {applyVector(inner.x), applyVector(inner.y), apply(inner.origin)};
    }
    /// Determinant of the linear part; 0 when the transform squashes everything onto a line.
    [[nodiscard]] float determinant() const { return x.x * y.y - y.x * x.y; }
    /// The inverse; identity when the transform cannot be inverted (a scale of 0).
    [[nodiscard]] Affine2 inverse() const {
        const float d = determinant();
        if (std::fabs(d) < 1e-12f) return {};
        const float id = 1.0f / d;
        Affine2 r{{y.y * id, -x.y * id}, {-y.x * id, x.x * id}, {0.0f, 0.0f}};
        r.origin = -r.applyVector(origin);
        return r;
    }
    /// Rotation of the x axis, in degrees.
    [[nodiscard]] float rotationDeg() const { return std::atan2(x.y, x.x) * 57.29577951308232f; }
};

}  // namespace engine
