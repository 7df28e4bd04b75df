/*
 * Adds sine offsets from one shared clock to the pose stored in awake, so errors do not pile up;
 * out of range the object stops where it is.
 */
#include "game/motion/senoidal_animation.hpp"

#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

void SenoidalAnimation::awake() {
    position = transform().position();
    startAngle = transform().eulerAngles().z;
}

void SenoidalAnimation::applyWave() {
    progress += world().time().deltaTime();
    const engine::Vec3 offset{sinInX ? factorOfX * std::sin(progress * velocityInX) : 0.f,
                              sinInY ? factorOfY * std::sin(progress * velocityInY) : 0.f, 0.f};
    transform().setPosition(position + offset);
    // Halved because a sine runs from -1 to 1: a range of 45 swings 22.5 degrees either way.
    if (sinInAngle) transform().setEulerAngles({0, 0, rangeOfAngle * 0.5f * std::sin(progress * rps) + startAngle});
}

void SenoidalAnimation::update() {
    if (!work) return;
    if (!activeWithDistance || !target) {
        applyWave();
        return;
    }
    const engine::Vec3 me = transform().position(), them = target->position();
    const float d = glm::length(engine::Vec2{me.x - them.x, me.y - them.y});
    if (d < minDistance) {
        if (startValueWithDistance && !hasCome) {
            hasCome = true;
            progress = startValue;
        }
        applyWave();
    } else {
        // Rearms the restart, so the next approach begins at startValue again.
        hasCome = false;
    }
}
