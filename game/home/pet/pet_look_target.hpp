#pragma once
// What the pet's eyes follow: this object goes to the finger that touches the screen (and so
// to the tool, food or potion it drags) and glides back to its rest place when the finger lifts.
#include "engine/base/math.hpp"
#include "engine/core/registry.hpp"
#include "game/interaction/touch_handler_interface.hpp"

class PetLookTarget : public TouchHandlerInterface {
public:
    /// Seconds to glide back to the rest place.
    float returnTime = 0.6f;
    /// The finger followed now, -1 when none.
    int followedFinger = -1;
    /// The local position it returns to, taken when it wakes.
    engine::Vec3 restPosition{0, 0, 0};

    PetLookTarget() = default;
    PetLookTarget(const PetLookTarget& o) = default;

    void awake() override;
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int, engine::Vec2) override {}
    void onTouchMoved(int, engine::Vec2) override {}
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) override;

private:
    void moveTo(engine::Vec2 p);
};

void registerPetLookTarget(engine::TypeRegistry& registry);
