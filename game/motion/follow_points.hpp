#pragma once
// Moves its object along a list of way-points at a constant speed, optionally turning it to
// face where it goes; after the last way-point it heads back to the first (Circle) or jumps
// there (Restart).
#include <functional>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

class FollowPoints : public engine::Behaviour {
public:
    enum class TypeTravel { Circle = 0, Restart = 1 };
    using onCompleteCallback = std::function<void()>;

    onCompleteCallback onComplete;
    TypeTravel typeTravel = TypeTravel::Circle;
    /// World units per second.
    float speed = 5.f;
    bool followWithAngle = true;
    bool playOnAwake = true;
    /// World positions of the way-points.
    std::vector<engine::Vec3> points;
    int currentWayPoint = 0;
    /// The way-point being approached.
    engine::Vec3 targetWayPoint{0};

    FollowPoints() = default;
    /// A copy keeps the settings and the way-points, not the callback.
    FollowPoints(const FollowPoints& o);

    void awake() override;
    void start() override;
    void update() override;

    void setOnCompleteCallback(onCompleteCallback cb) { onComplete = std::move(cb); }
    void setPoints(std::vector<engine::Vec3> newPoints);
    void Play() { isPlay = true; }
    void Stop() { isPlay = false; }
    /// Back to where the object stood when it was created.
    void Reset();
    void setSpeed(float s) { speed = s; }

    [[nodiscard]] bool playing() const { return isPlay; }

protected:
    void targetCurrent();

    engine::Vec3 tmpPosition{0};
    float originalZ = 0;
    engine::Vec3 direction{0};
    engine::Vec3 originalPosition{0};
    float angle = 0;
    bool isPlay = false;
    bool isInit = false;
};

ENGINE_ENUM_NAMES(FollowPoints::TypeTravel, {"Circle", FollowPoints::TypeTravel::Circle},
                  {"Restart", FollowPoints::TypeTravel::Restart});
