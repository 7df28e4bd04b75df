/*
 * Moves a content rect under a view by changing its anchoredPosition. While a drag lasts, the
 * pointer callbacks place the content relative to where the drag began, and lateUpdate measures
 * its speed. Once the drag is over, lateUpdate uses that speed to coast, or springs the content
 * back to the edge it was pulled past. Both paths ask offsetFor how far the content is out of
 * bounds, which in turn relies on contentBounds to put content and view in one space. The
 * normalized setters move the content directly and cancel the speed on their axis.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// How far content pulled `over` beyond an edge actually goes: less and less the further it is.
float rubber(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // k stays below 1, so the pull never reaches a full view size. Pulled 100 with a view of 200:
    // k = 1 - 1 / 1.275 = 0.216, so about 43 is shown.
    const float k = 1.f - 1.f / (std::abs(over) * 0.55f / viewSize + 1.f);
    return k * viewSize * (over < 0 ? -1.f : 1.f);
}

// A critically damped spring from `current` towards `target` (speed kept in `velocity`) that
// settles in about `smoothTime` seconds and never overshoots.
float springTo(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 however long the frame, so a slow frame
    // cannot make the spring blow up.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step landed on or past the target: the result is pinned there and the speed
    // becomes 0.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.f;
    }
    return out;
}

}  // namespace

// Copies the settings only. Speed and drag state keep their defaults, so a copy made in mid-drag
// starts at rest.
ScrollRect::ScrollRect(const ScrollRect& o)
    : Component(o),
      content(o.content),
      viewport(o.viewport),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      onValueChanged(o.onValueChanged) {}

RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::of(gameObject());
}

// Gives both boxes in the view's local space. On false the boxes may be half filled and must not
// be used.
bool ScrollRect::contentBounds(Box& cb, Box& vb) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return false;
    const Rect vr = v->rect();
    vb = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    bool first = true;
    for (const Vec3& corner : c->worldCorners()) {
        Vec2 p;
        if (!v->canvasPointToLocal({corner.x, corner.y}, p)) return false;
        // The first corner seeds the box; starting from the default zeros would stretch it to the
        // origin.
        cb.min = first ? p : glm::min(cb.min, p);
        cb.max = first ? p : glm::max(cb.max, p);
        first = false;
    }
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Vec2 vsize = vb.max - vb.min;
    Vec2 size = cb.max - cb.min, centre = (cb.min + cb.max) * 0.5f;
    const Vec2 pivot = c->pivot();
    for (int i = 0; i < 2; ++i) {
        const float excess = vsize[i] - size[i];
        if (excess > 0) {
            // With a view 100 wide, content at 0..40 and pivot 0, excess is 60 and the centre goes
            // from 20 to 50: the box becomes 0..100, still starting at the content's left edge.
            centre[i] -= excess * (pivot[i] - 0.5f);
            size[i] = vsize[i];
        }
    }
    cb.min = centre - size * 0.5f;
    cb.max = centre + size * 0.5f;
    return true;
}

// The correction to add after moving the content by `delta` so that it covers the view again. View
// 0..100, content 0..300, delta 20: the low edge lands at 20, so the offset is -20. As
// contentBounds makes the box at least view-sized, only one edge per axis can be inside the view.
Vec2 ScrollRect::offsetFor(Vec2 delta) {
    Vec2 offset{0, 0};
    if (movementType == MovementType::Unrestricted) return offset;
    Box cb, vb;
    if (!contentBounds(cb, vb)) return offset;
    const bool axis[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axis[i]) continue;
        const float lo = cb.min[i] + delta[i], hi = cb.max[i] + delta[i];
        const float minOffset = vb.min[i] - lo, maxOffset = vb.max[i] - hi;
        if (minOffset < -0.001f) {
            offset[i] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[i] = maxOffset;
        }
    }
    return offset;
}

void ScrollRect::setContentPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vec2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    // An unchanged position returns early, so listeners hear of real moves only.
    if (p == now) return;
    c->setAnchoredPosition(p);
    onValueChanged.invoke();
}

void ScrollRect::onDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
    // Without this the first frame after enabling could measure a jump from a stale position as
    // speed.
    havePrevious_ = false;
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = world().time().unscaledDeltaTime();
    if (dt <= 0) return;
    const Vec2 offset = offsetFor({0, 0});
    if (!dragging_ && (offset != Vec2(0, 0) || velocity_ != Vec2(0, 0))) {
        Vec2 position = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            // Each axis picks its own way: beyond an edge the spring wins over coasting and takes
            // over the current speed.
            if (movementType == MovementType::Elastic && offset[i] != 0) {
                float speed = velocity_[i];
                position[i] = springTo(position[i], position[i] + offset[i], speed, elasticity, dt);
                velocity_[i] = std::abs(speed) < 1.f ? 0.f : speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: 1000 units
                // per second at 0.135 falls to 135 after one second.
                velocity_[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[i]) < 1.f) velocity_[i] = 0;
                position[i] += velocity_[i] * dt;
            } else {
                velocity_[i] = 0;
            }
        }
        // Coasting may have passed an edge in this step, so the new position is corrected before
        // it is applied.
        if (movementType == MovementType::Clamped) position += offsetFor(position - c->anchoredPosition());
        setContentPosition(position);
    }
    const Vec2 now = c->anchoredPosition();
    if (dragging_ && inertia && havePrevious_) {
        const Vec2 measured = (now - previousPosition_) / dt;
        // Blends towards the measured speed, 20% at a dt of 0.02, so one jerky frame does not
        // decide the coasting speed and holding still lets it fade.
        velocity_ = glm::mix(velocity_, measured, std::min(1.f, dt * 10.f));
    }
    previousPosition_ = now;
    havePrevious_ = true;
}

// Sent on the press itself, so touching a coasting list stops it even if no drag follows.
void ScrollRect::onUiInitializePotentialDrag(const UiPointerEvent&) { velocity_ = {0, 0}; }

void ScrollRect::onUiBeginDrag(const UiPointerEvent& e) {
    RectTransform* v = view();
    if (!content || !v || !v->screenPointToLocal(e.position, pointerStart_)) return;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onUiDrag(const UiPointerEvent& e) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    Vec2 local;
    if (!dragging_ || !c || !v || !v->screenPointToLocal(e.position, local)) return;
    // Worked out from the start points, not from the last frame, so edge corrections do not add up
    // during the drag.
    Vec2 position = contentStart_ + (local - pointerStart_);
    // offsetFor measures the content where it is now, hence the difference from the current
    // position.
    const Vec2 offset = offsetFor(position - c->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Rect vr = v->rect();
        // `position` already sits on the edge; subtracting the rubber of the offset, which points
        // back inside, lets it go past again by the damped amount.
        if (offset.x != 0) position.x -= rubber(offset.x, vr.width);
        if (offset.y != 0) position.y -= rubber(offset.y, vr.height);
    }
    setContentPosition(position);
}

void ScrollRect::onUiEndDrag(const UiPointerEvent&) { dragging_ = false; }

Vec2 ScrollRect::normalizedPosition() {
    Box cb, vb;
    if (!contentBounds(cb, vb)) return {0, 0};
    Vec2 out;
    for (int i = 0; i < 2; ++i) {
        const float hidden = (cb.max[i] - cb.min[i]) - (vb.max[i] - vb.min[i]);
        // With 300 of content in a view of 100, hidden is 200; a content start 50 below the view's
        // gives 0.25. With nothing hidden the division is skipped and the answer is 0 or 1.
        out[i] = hidden <= 0.001f ? (vb.min[i] > cb.min[i] ? 1.f : 0.f) : (vb.min[i] - cb.min[i]) / hidden;
    }
    return out;
}

// The inverse of normalizedPosition for one axis. It bypasses setContentPosition, so it also moves
// an axis whose dragging is switched off, and it does not clamp `value`.
void ScrollRect::setNormalizedAxis(float value, int axis) {
    RectTransform* c = content.get();
    Box cb, vb;
    if (!c || !contentBounds(cb, vb)) return;
    const float hidden = (cb.max[axis] - cb.min[axis]) - (vb.max[axis] - vb.min[axis]);
    const float wantMin = vb.min[axis] - value * hidden;
    Vec2 p = c->anchoredPosition();
    const float next = p[axis] + wantMin - cb.min[axis];
    if (std::abs(next - p[axis]) > 0.01f) {
        p[axis] = next;
        c->setAnchoredPosition(p);
        onValueChanged.invoke();
    }
    velocity_[axis] = 0;
}

void ScrollRect::setNormalizedPosition(Vec2 v) {
    setNormalizedAxis(v.x, 0);
    // Measures the bounds again after the x move; onValueChanged can fire once per axis.
    setNormalizedAxis(v.y, 1);
}

void registerScrollRect(TypeRegistry& registry) {
    registry.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .property<Vec2>(
            "normalizedPosition", [](const ScrollRect& s) { return const_cast<ScrollRect&>(s).normalizedPosition(); },
            [](ScrollRect& s, Vec2 v) { s.setNormalizedPosition(v); })
        .property<Vec2>("velocity", [](const ScrollRect& s) { return s.velocity(); },
                        [](ScrollRect& s, Vec2 v) { s.setVelocity(v); })
        .op("StopMovement", &ScrollRect::stopMovement);
}

}  // namespace engine
