#pragma once
// Shakes its object (the main camera) for a while around its rest position, then puts it back.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"

namespace engine {
class Transform;
}

class CameraShake : public engine::Behaviour {
public:
    /// Seconds of shaking left.
    float shakeDuration = 0.f;
    /// Radius of the random displacement.
    float shakeAmount = 0.7f;
    /// How fast shakeDuration runs down (1 = real seconds of game time).
    float decreaseFactor = 1.f;

    void awake() override;
    void update() override;

    /// Starts shaking from the current position. A shake started while one runs keeps the
    /// first one's rest position, so repeated shakes never walk the camera away.
    void initShake();
    void initShake(float amount, float duration);

    [[nodiscard]] bool shaking() const { return shakeIsActive; }
    [[nodiscard]] engine::Vec3 restPosition() const { return originalPos; }

private:
    [[nodiscard]] engine::Vec3 insideUnitSphere();

    engine::Transform* camTransform = nullptr;
    engine::Vec3 originalPos{0};
    bool shakeIsActive = false;
};
