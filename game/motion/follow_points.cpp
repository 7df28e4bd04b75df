/*
 * Walks an object through its way-points in x and y while z stays at originalZ. start places it on
 * the first point, then update steps towards targetWayPoint and picks the next one on arrival.
 * Fewer than two points means no movement.
 */
#include "game/motion/follow_points.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

using engine::Vec3;

namespace {
constexpr float kArrivedSquared = 9.9999994e-11f;
constexpr float kTurnRate = 16.f;
}  // namespace

// isPlay and the original position are left at their defaults; awake sets them for the copy.
FollowPoints::FollowPoints(const FollowPoints& o)
    : engine::Behaviour(o),
      typeTravel(o.typeTravel),
      speed(o.speed),
      followWithAngle(o.followWithAngle),
      playOnAwake(o.playOnAwake),
      points(o.points),
      currentWayPoint(o.currentWayPoint),
      targetWayPoint(o.targetWayPoint) {}

void FollowPoints::awake() {
    tmpPosition = originalPosition = transform().position();
    originalZ = originalPosition.z;
    currentWayPoint = 0;
    isPlay = playOnAwake;
}

void FollowPoints::targetCurrent() { targetWayPoint = points[static_cast<std::size_t>(currentWayPoint)]; }

void FollowPoints::start() {
    if (points.size() < 2) {
        isPlay = false;
        return;
    }
    currentWayPoint = 0;
    targetCurrent();
    transform().setPosition(targetWayPoint);
}

void FollowPoints::update() {
    if (points.size() < 2 || !isPlay) return;
    const float dt = world().time().deltaTime();
    engine::Transform& t = transform();
    Vec3 pos = t.position();
    direction = targetWayPoint - pos;

    if (followWithAngle && (direction.x != 0 || direction.y != 0)) {
        angle = std::atan2(direction.y, direction.x) * 180.f / 3.14159265f;
        const engine::Quat want = engine::eulerToQuat({0, 0, angle});
        // Turns by a share of the remaining angle, about 0.27 at 60 frames per second. The clamp
        // stops slerp from going past the goal on frames longer than 1/16 s.
        t.setRotation(glm::slerp(t.rotation(), want, std::clamp(dt * kTurnRate, 0.f, 1.f)));
    }

    const engine::Vec2 to{targetWayPoint.x - pos.x, targetWayPoint.y - pos.y};
    const float dist = glm::length(to);
    const float step = speed * dt;
    // Landing exactly on the point prevents overshooting and makes the arrival test below succeed;
    // it also avoids dividing by a zero distance.
    if (dist <= step || dist == 0.f) {
        pos.x = targetWayPoint.x;
        pos.y = targetWayPoint.y;
    } else {
        pos.x += to.x / dist * step;
        pos.y += to.y / dist * step;
    }
    pos.z = originalZ;
    t.setPosition(pos);

    const float dx = targetWayPoint.x - pos.x, dy = targetWayPoint.y - pos.y;
    if (dx * dx + dy * dy < kArrivedSquared) {
        ++currentWayPoint;
        if (currentWayPoint >= static_cast<int>(points.size())) {
            // Reset before the callback, which fires on reaching the last point, not on returning
            // to the first.
            currentWayPoint = 0;
            if (onComplete) onComplete();
            if (points.size() < 2) return;  // the callback may have changed the way-points
            if (typeTravel == TypeTravel::Restart)
                t.setPosition({points[0].x, points[0].y, originalZ});
        }
        targetCurrent();
    }
}

void FollowPoints::setPoints(std::vector<Vec3> newPoints) {
    points = std::move(newPoints);
    // The first call records the current position as the one Reset returns to; later calls keep
    // it.
    if (!isInit) {
        tmpPosition = originalPosition = transform().position();
        originalZ = originalPosition.z;
        isInit = true;
    }
    if (points.size() >= 2) {
        currentWayPoint = 0;
        targetCurrent();
        transform().setPosition({targetWayPoint.x, targetWayPoint.y, originalZ});
    }
}

// Only the position changes: the way-point index and isPlay stay, so a playing object continues
// towards its current target.
void FollowPoints::Reset() { transform().setPosition({originalPosition.x, originalPosition.y, originalZ}); }
