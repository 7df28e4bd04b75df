/*
 * Moves the camera once per late update towards its target's position plus a look-ahead and a
 * fixed z offset. While there is no target, lateUpdate searches for an object tagged "Player" and
 * the camera stays still. acquire must run before the first step towards a target, because both
 * the z offset and the target's movement are measured from what it stores.
 */
#include "game/motion/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

using engine::Vec3;

namespace {
constexpr float kSearchInterval = 0.5f;

// The zero-length test avoids a division by zero when maxStep is negative.
Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0.f) return to;
    return from + d / len * maxStep;
}
}  // namespace

void FollowCamera::acquire() {
    lastTargetPosition = target->position();
    // Keeps the depth between camera and target: a camera at z = -10 and a target at 0 give -10.
    offsetZ = transform().position().z - lastTargetPosition.z;
    acquired_ = true;
}

void FollowCamera::start() {
    if (target) acquire();
}

Vec3 FollowCamera::smoothDamp(Vec3 current, Vec3 aim, Vec3& velocity, float smoothTime, float dt) {
    const float t = std::max(0.0001f, smoothTime);
    const float omega = 2.f / t;
    const float x = omega * dt;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float k = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - aim;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    Vec3 result = aim + (change + temp) * k;
    // The dot product is positive when the result lies beyond the aim as seen from the start.
    if (glm::dot(aim - current, result - aim) > 0) {  // overshot: stop on the aim
        result = aim;
        velocity = Vec3{0};
    }
    return result;
}

void FollowCamera::lateUpdate() {
    if (!follow) return;
    engine::World& w = world();
    if (!target) {
        acquired_ = false;
        if (w.time().time() >= nextTimeToSearch) {
            if (engine::GameObject* player = w.findWithTag("Player")) {
                target = &player->transform();
                acquire();
            }
            nextTimeToSearch = w.time().time() + kSearchInterval;
        }
        return;
    }
    if (!acquired_) acquire();  // a target set after the first run

    const float dt = w.time().deltaTime();
    const Vec3 targetPos = target->position();
    const float dx = targetPos.x - lastTargetPosition.x;
    // dx is movement per frame, not speed. With the defaults, a step of 0.2 sets the look-ahead to
    // 3 at once, and smaller steps let it shrink gradually.
    if (std::abs(dx) > lookAheadMoveThreshold)
        lookAheadPos = Vec3{lookAheadFactor * (dx >= 0 ? 1.f : -1.f), 0, 0};
    else
        lookAheadPos = moveTowards(lookAheadPos, Vec3{0}, dt * lookAheadReturnSpeed);

    const Vec3 aim = targetPos + lookAheadPos + Vec3{0, 0, offsetZ};
    Vec3 next = smoothDamp(transform().position(), aim, currentVelocity, damping, dt);
    // Applied after smoothing, so the floor holds even when the aim is below it.
    next.y = std::max(next.y, yPosRestriction);
    transform().setPosition(next);
    lastTargetPosition = targetPos;
}

void FollowCamera::reset() {
    transform().setPosition({0, 0, -10});
    follow = false;
    lastTargetPosition = Vec3{0};
    currentVelocity = Vec3{0};
    lookAheadPos = Vec3{0};
}
