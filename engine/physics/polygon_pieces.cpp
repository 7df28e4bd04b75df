/*
 * Turns an outline into small convex polygons for Box2D. The points are cleaned and put in
 * counterclockwise order, which the later tests rely on; a convex outline is then cut into fans
 * and a concave one into triangles by ear clipping. Each candidate piece goes through one filter,
 * which rebuilds it as a hull and drops it if it is too small or thin.
 */
#include "engine/physics/polygon_pieces.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

constexpr int kMaxPieceVertices = 8;  // b2_maxPolygonVertices
constexpr float kMinArea = 1e-5f;

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for counterclockwise order; a unit square listed that way gives 1.
float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Andrew's monotone chain; collinear points are dropped (Box2D keeps them and stacks badly).
std::vector<Vec2> hull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    // The way back builds the upper chain. The bound t keeps the finished lower chain from being
    // popped.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 1e-9f) --k;
        h[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped.
    h.resize(k > 0 ? k - 1 : 0);
    return h;
}

bool tooClose(Vec2 a, Vec2 b) {
    const Vec2 d = a - b;
    return d.x * d.x + d.y * d.y < kWeldDistance * kWeldDistance;
}

// The hull of the piece when Box2D can take it, or nothing.
std::vector<Vec2> checked(const std::vector<Vec2>& piece) {
    std::vector<Vec2> h = hull(piece);
    if (h.size() < 3 || h.size() > static_cast<std::size_t>(kMaxPieceVertices)) return {};
    for (std::size_t i = 0; i < h.size(); ++i)
        for (std::size_t j = i + 1; j < h.size(); ++j)
            if (tooClose(h[i], h[j])) return {};
    if (signedArea(h) < kMinArea) return {};
    // Thin slivers: every vertex must stand off the opposite edges by more than the weld distance.
    for (std::size_t i = 0; i < h.size(); ++i) {
        // cross / len is the distance of p from the edge's line; len is not zero because close
        // pairs were rejected above. The triangle (0,0), (1,0), (0.5,0.002) passes the area test
        // with 0.001 but fails here, as 0.002 is below 0.003.
        const Vec2 a = h[i], b = h[(i + 1) % h.size()];
        const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        float far = 0;
        for (const Vec2& p : h) far = std::max(far, cross(a, b, p) / len);
        if (far < kWeldDistance) return {};
    }
    return h;
}

bool isConvex(const std::vector<Vec2>& p) {
    for (std::size_t i = 0, n = p.size(); i < n; ++i)
        if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < -1e-9f) return false;
    return true;
}

// Needs a, b, c counterclockwise. Points on an edge count as inside.
bool inside(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Fans of at most eight points over a convex outline.
void fans(const std::vector<Vec2>& p, std::vector<std::vector<Vec2>>& out) {
    // The step of 6 makes neighbouring pieces share a vertex, leaving no gap. Ten points give p0
    // to p7, then p0, p7, p8, p9.
    for (std::size_t start = 1; start + 1 < p.size(); start += kMaxPieceVertices - 2) {
        std::vector<Vec2> piece{p[0]};
        for (std::size_t i = start; i < p.size() && piece.size() < static_cast<std::size_t>(kMaxPieceVertices); ++i)
            piece.push_back(p[i]);
        if (auto c = checked(piece); !c.empty()) out.push_back(std::move(c));
    }
}

}  // namespace

std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& outline) {
    std::vector<Vec2> p;
    for (Vec2 v : outline)
        if (std::isfinite(v.x) && std::isfinite(v.y) && (p.empty() || !tooClose(p.back(), v))) p.push_back(v);
    while (p.size() > 1 && tooClose(p.front(), p.back())) p.pop_back();
    std::vector<std::vector<Vec2>> out;
    if (p.size() < 3) return out;
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    if (isConvex(p)) {
        fans(p, out);
        return out;
    }
    // Ear clipping for concave outlines.
    std::vector<Vec2> rest = p;
    while (rest.size() > 3) {
        bool clipped = false;
        const std::size_t n = rest.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 a = rest[(i + n - 1) % n], b = rest[i], c = rest[(i + 1) % n];
            if (cross(a, b, c) <= 1e-9f) continue;
            bool ear = true;
            // In the L shape (0,0), (2,0), (2,1), (1,1), (1,2), (0,2), corner (0,0) is refused
            // because (1,1) lies on its diagonal, so (2,0) is clipped first.
            for (std::size_t j = 0; j < n && ear; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (inside(rest[j], a, b, c)) ear = false;
            }
            if (!ear) continue;
            if (auto t = checked({a, b, c}); !t.empty()) out.push_back(std::move(t));
            // The corner goes even when its triangle was rejected, so every round shortens the
            // outline and the loop ends.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {  // self-crossing: use the hull of what is left
            fans(hull(rest), out);
            return out;
        }
    }
    if (auto t = checked(rest); !t.empty()) out.push_back(std::move(t));
    return out;
}

}  // namespace engine::physics_detail
