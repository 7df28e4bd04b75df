/*
 * Computes UI rectangles from anchors, pivot and sizeDelta, and keeps the object's Transform in
 * step with them. Sizes are worked out on demand from the parent's rect, while positions live in
 * the Transform and are corrected by placeSelf when the anchor reference has moved. refreshLayout
 * applies that to the parents first, so corner and hit-test queries call it before they read the
 * world matrix. A root canvas takes its size from its screen area and is placed by the Canvas.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {
namespace {

Vec2 xy(Vec3 v) { return {v.x, v.y}; }

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// This object's canvas when it is a root canvas (which places the object itself).
Canvas* rootCanvasOn(const GameObject& g) {
    Canvas* c = g.getComponent<Canvas>();
    return c && c->enabled() && c->isRootCanvas() ? c : nullptr;
}

}  // namespace

RectTransform* RectTransform::of(const GameObject& g) { return g.getComponent<RectTransform>(); }

RectTransform& RectTransform::require(GameObject& g) {
    if (RectTransform* rt = of(g)) return *rt;
    return *g.addComponent<RectTransform>();
}

Rect RectTransform::parentRect() const {
    const GameObject* parent = gameObjectPtr() ? gameObject().parent() : nullptr;
    const RectTransform* prt = parent ? of(*parent) : nullptr;
    return prt ? prt->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Vec2 size = sizeDelta_;
    Vec2 pivot = pivot_;
    if (const Canvas* c = gameObjectPtr() ? rootCanvasOn(gameObject()) : nullptr) {
        const Rect area = c->screenArea();
        const float s = c->scaleFactor();
        // Own anchors, pivot and sizeDelta are ignored here: an area of 1920 by 1080 at scale 2
        // gives 960 by 540 units around the centre.
        size = Vec2(area.width, area.height) / s;
        pivot = {0.5f, 0.5f};
    } else {
        const Rect p = parentRect();
        // A parent 800 wide with anchors 0.25 and 0.75 and a sizeDelta of 20 gives 400 + 20 = 420.
        size += Vec2(p.width, p.height) * (anchorMax_ - anchorMin_);
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference() const {
    const Rect p = parentRect();
    // The pivot picks the point between the anchors: with anchors 0 and 1, pivot 0.25 and a parent
    // spanning -400 to 400, the reference x is -200.
    const Vec2 fraction = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return Vec2(p.x, p.y) + Vec2(p.width, p.height) * fraction;
}

void RectTransform::placeSelf() {
    if (!gameObjectPtr()) return;
    if (Canvas* c = rootCanvasOn(gameObject())) {
        c->placeRoot(*this);
        return;
    }
    const Vec2 ref = anchorReference();
    Transform& t = transform();
    Vec3 lp = t.localPosition();
    if (!placed_) {
        // Explicit anchored positions win; otherwise the position the object already has stays.
        if (anchoredSet_) {
            lp.x = ref.x + pendingAnchored_.x;
            lp.y = ref.y + pendingAnchored_.y;
        }
        placed_ = true;
    } else if (ref == placedReference_) {
        // The reference has not moved, so whatever a tween or other code wrote to the Transform
        // stays.
        return;
    } else {
        // Shifts by the difference instead of recomputing, which keeps anchoredPosition: a
        // reference going from 100 to 150 takes a local x of 130 to 180, still 30 away.
        lp.x += ref.x - placedReference_.x;
        lp.y += ref.y - placedReference_.y;
    }
    placedReference_ = ref;
    if (lp != t.localPosition()) t.setLocalPosition(lp);
}

void RectTransform::refreshLayout() {
    if (!gameObjectPtr()) return;
    // World corners depend on every ancestor's position, hence parents first. The climb ends at
    // the first parent without a RectTransform.
    if (GameObject* parent = gameObject().parent())
        if (RectTransform* prt = of(*parent)) prt->refreshLayout();
    placeSelf();
}

Vec2 RectTransform::anchoredPosition() const {
    if (!gameObjectPtr()) return pendingAnchored_;
    const Vec2 lp = xy(transform().localPosition());
    // Uses the reference last placed against, not the current one, so the value stays the same
    // while a layout change is still waiting to be applied.
    if (placed_) return lp - placedReference_;
    return anchoredSet_ ? pendingAnchored_ : lp - anchorReference();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    // Without an object the value waits in pendingAnchored_ for the first placement. Clearing
    // placed_ matters for a copy, which can carry the flag over before it has an object.
    if (!gameObjectPtr() || !placed_) {
        pendingAnchored_ = v;
        anchoredSet_ = true;
        placed_ = false;
        refreshLayout();
        return;
    }
    // Brings placedReference_ up to date, so the position written below already fits the current
    // parent rect.
    refreshLayout();
    Transform& t = transform();
    Vec3 lp = t.localPosition();
    lp.x = placedReference_.x + v.x;
    lp.y = placedReference_.y + v.y;
    if (lp != t.localPosition()) t.setLocalPosition(lp);
}

void RectTransform::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    refreshLayout();
}

void RectTransform::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    refreshLayout();
}

void RectTransform::setPivot(Vec2 v) {
    pivot_ = v;
    refreshLayout();
}

// Needs no refresh: the size plays no part in this element's own anchor reference. Children pick
// up the new rect at their next refreshLayout.
void RectTransform::setSizeDelta(Vec2 v) { sizeDelta_ = v; }

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }

Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1, 1) - pivot_); }

void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    // Moving the pivot by its share of the change holds the upper-right corner still. With
    // position 10, size 100 and pivot 0.5 the offsets are -40 and 60; setting the lower one to -20
    // gives size 80 and position 20, so the upper stays 60.
    setAnchoredPosition(anchoredPosition() + offset * (Vec2(1, 1) - pivot_));
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    // The mirror case: weighting by the pivot itself holds the lower-left corner still.
    setAnchoredPosition(anchoredPosition() + offset * pivot_);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect p = parentRect();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const float parentSize = i == 0 ? p.width : p.height;
    // Can go negative on stretched elements: a size of 300 in a parent 800 wide with anchors 0 and
    // 1 stores -500.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
}

std::array<Vec3, 4> RectTransform::worldCorners() {
    refreshLayout();
    const Rect r = rect();
    const Mat4& m = transform().localToWorld();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.f, 1.f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

Rect RectTransform::worldRect() {
    const auto c = worldCorners();
    Vec2 lo = xy(c[0]), hi = lo;
    for (const Vec3& p : c) {
        lo = glm::min(lo, xy(p));
        hi = glm::max(hi, xy(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::containsCanvasPoint(Vec2 p) {
    const auto c = worldCorners();
    // Inside a convex quad: on the same side of all four edges. Only x and y count, so a
    // scale of 0 in z changes nothing; a quad squashed to a line has no inside.
    const Vec2 q[4] = {xy(c[0]), xy(c[1]), xy(c[2]), xy(c[3])};
    // The cross product of the diagonals is twice the signed area, so a 200 by 50 rect gives 20000
    // in magnitude.
    const float area = cross(q[2] - q[0], q[3] - q[1]);
    if (std::abs(area) < 1e-6f) return false;
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        const float s = cross(q[(i + 1) % 4] - q[i], p - q[i]);
        if (s > 0) pos = true;
        if (s < 0) neg = true;
    }
    // Either sign alone will do, so mirrored elements are hit too; a point exactly on an edge
    // gives 0 and counts as inside.
    return !(pos && neg);
}

bool RectTransform::containsScreenPoint(Vec2 screenPx) {
    Canvas* c = rootCanvas();
    if (!c) return false;
    return containsCanvasPoint(c->screenToCanvas(screenPx));
}

bool RectTransform::canvasPointToLocal(Vec2 p, Vec2& local) {
    refreshLayout();
    const Mat4& m = transform().localToWorld();
    // The matrix columns: a and b are where the local x and y axes land on the canvas, t is the
    // pivot's position.
    const Vec2 a(m[0][0], m[0][1]), b(m[1][0], m[1][1]), t(m[3][0], m[3][1]);
    const float det = cross(a, b);
    if (std::abs(det) < 1e-9f) return false;
    const Vec2 d = p - t;
    // Solves d = a * x + b * y by Cramer's rule. At scale 2 with the pivot at (100, 100), the
    // point (110, 140) gives (20 / 4, 80 / 4) = (5, 20).
    local = {cross(d, b) / det, cross(a, d) / det};
    return true;
}

bool RectTransform::screenPointToLocal(Vec2 screenPx, Vec2& local) {
    Canvas* c = rootCanvas();
    if (!c) return false;
    return canvasPointToLocal(c->screenToCanvas(screenPx), local);
}

Canvas* RectTransform::rootCanvas() const {
    // Overwritten at each enabled canvas on the way up, so the outermost one wins; disabled
    // canvases are passed over.
    Canvas* found = nullptr;
    for (const GameObject* g = gameObjectPtr(); g; g = g->parent())
        if (Canvas* c = g->getComponent<Canvas>(); c && c->enabled()) found = c;
    return found;
}

void registerRectTransform(TypeRegistry& registry) {
    using RT = RectTransform;
    // Values go through the setters, so setting an anchor, pivot, position or offset also
    // refreshes the layout. The computed rect has no setter.
    registry.add<RT>("RectTransform")
        .property<Vec2>(
            "anchorMin", [](const RT& r) { return r.anchorMin(); }, [](RT& r, Vec2 v) { r.setAnchorMin(v); })
        .property<Vec2>(
            "anchorMax", [](const RT& r) { return r.anchorMax(); }, [](RT& r, Vec2 v) { r.setAnchorMax(v); })
        .property<Vec2>(
            "pivot", [](const RT& r) { return r.pivot(); }, [](RT& r, Vec2 v) { r.setPivot(v); })
        .property<Vec2>(
            "anchoredPosition", [](const RT& r) { return r.anchoredPosition(); },
            [](RT& r, Vec2 v) { r.setAnchoredPosition(v); })
        .property<Vec2>(
            "sizeDelta", [](const RT& r) { return r.sizeDelta(); }, [](RT& r, Vec2 v) { r.setSizeDelta(v); })
        .property<Vec2>(
            "offsetMin", [](const RT& r) { return r.offsetMin(); }, [](RT& r, Vec2 v) { r.setOffsetMin(v); })
        .property<Vec2>(
            "offsetMax", [](const RT& r) { return r.offsetMax(); }, [](RT& r, Vec2 v) { r.setOffsetMax(v); })
        .property<Rect>("rect", [](const RT& r) { return r.rect(); }, {});
}

}  // namespace engine
