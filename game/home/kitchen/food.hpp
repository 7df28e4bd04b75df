#pragma once
// A portion of food waiting on its stand. A finger picks it up (it squashes, crumbs fly, the
// kitchen's carousel holds still) and carries it; let go anywhere, it hops into the pet's mouth
// while shrinking away, the pet's food need rises by the portion's value (saved at once) and
// the stand takes it off its stock.
#include "engine/anim/particle_system.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/interaction/drag_game_object.hpp"

class Food : public DragGameObject {
public:
    /// Told when the portion is thrown (the stand that handed it out).
    using UseObj = engine::Callback<>;

    // Scene data
    /// How much the pet's food need rises when it is eaten.
    int foodValue = 10;
    /// Played where the portion is picked up.
    engine::Ref<engine::ParticleSystem> particleTouch;

    // Run-time state
    UseObj onUseObj;
    /// The portion may be picked up or thrown (false from the throw until it is handed out again).
    bool canTouch = false;
    /// The portion has been picked up since it was handed out.
    bool HasTouched = false;

    Food() = default;
    Food(const Food& o) = default;

    void onEnable() override;
    /// Picks the portion up when the touch begins on it.
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    /// Any finger lifted while the portion is held throws it.
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;
};

void registerFood(engine::TypeRegistry& registry);
