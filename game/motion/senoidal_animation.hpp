#pragma once
// Floats its object on sine waves in x, y and rotation around where it was created;
// optionally only while a target is near, restarting the wave each time the target comes.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Transform;
}

class SenoidalAnimation : public engine::Behaviour {
public:
    bool work = true;
    bool sinInX = true;
    float velocityInX = 1.f;
    float factorOfX = 1.f;
    bool sinInY = false;
    float velocityInY = 1.f;
    float factorOfY = 1.f;
    bool sinInAngle = false;
    /// Radians per second of the rotation wave.
    float rps = 1.f;
    /// Full swing of the rotation wave, in degrees.
    float rangeOfAngle = 45.f;
    bool activeWithDistance = false;
    float minDistance = 5.f;
    bool startValueWithDistance = false;
    float startValue = 0.f;
    engine::Ref<engine::Transform> target;
    /// Seconds of animation time.
    float progress = 0.f;
    /// The resting position the waves are added to.
    engine::Vec3 position{0};

    void awake() override;
    void update() override;

private:
    void applyWave();

    float startAngle = 0.f;
    bool hasCome = false;
};
