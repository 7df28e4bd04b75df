#pragma once
// A camera that follows a target with critically damped smoothing and a horizontal look-ahead,
// never lower than yPosRestriction. It moves late in the frame, after its target has moved.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Transform;
}

class FollowCamera : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    /// Smoothing time in seconds (at least 0.0001).
    float damping = 1.f;
    float lookAheadFactor = 3.f;
    float lookAheadReturnSpeed = 0.5f;
    float lookAheadMoveThreshold = 0.1f;
    float yPosRestriction = -1.f;
    bool follow = true;

    void start() override;
    void lateUpdate() override;

    /// Back to (0, 0, -10), not following, with no motion remembered.
    void reset();

    [[nodiscard]] engine::Vec3 velocity() const { return currentVelocity; }

    /// One step of critically damped smoothing from `current` towards `aim` (no speed limit).
    static engine::Vec3 smoothDamp(engine::Vec3 current, engine::Vec3 aim, engine::Vec3& velocity, float smoothTime,
                                   float dt);

protected:
    /// Remembers where a newly found target stands, so it does not count as a jump.
    void acquire();

    float offsetZ = 0;
    engine::Vec3 lastTargetPosition{0};
    engine::Vec3 currentVelocity{0};
    engine::Vec3 lookAheadPos{0};
    float nextTimeToSearch = 0;

private:
    bool acquired_ = false;
};
