#include "game/motion/camera_shake.hpp"

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

void CameraShake::awake() { camTransform = &transform(); }

void CameraShake::initShake() {
    if (!camTransform) camTransform = &transform();
    // While a shake runs the camera stands displaced: taking that as the rest position would
    // leave it off centre after every overlapping shake.
    if (!shakeIsActive) originalPos = camTransform->localPosition();
    shakeIsActive = true;
}

void CameraShake::initShake(float amount, float duration) {
    shakeAmount = amount;
    shakeDuration = duration;
    initShake();
}

engine::Vec3 CameraShake::insideUnitSphere() {
    engine::Random& r = world().random();
    for (;;) {
        const engine::Vec3 p{r.range(-1.f, 1.f), r.range(-1.f, 1.f), r.range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

void CameraShake::update() {
    if (!shakeIsActive || !camTransform) return;
    if (shakeDuration > 0) {
        camTransform->setLocalPosition(originalPos + insideUnitSphere() * shakeAmount);
        shakeDuration -= world().time().deltaTime() * decreaseFactor;
    } else {
        shakeIsActive = false;
        shakeDuration = 0;
        camTransform->setLocalPosition(originalPos);
    }
}
