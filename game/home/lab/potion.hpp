#pragma once
// A potion waiting on its stand. A finger picks it up (unless a home panel is open; it squashes,
// sparkles, the lab's carousel holds still) and carries it; let go anywhere, it hops into the
// pet's mouth while shrinking away and its stand makes it work on the pet.
#include "engine/anim/particle_system.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/interaction/drag_game_object.hpp"

class Potion : public DragGameObject {
public:
    /// Told when the potion is let go (the stand that handed it out).
    using UsePotion = engine::Callback<>;

    // Scene data
    /// Played where the potion is picked up.
    engine::Ref<engine::ParticleSystem> particleTouch;

    // Run-time state
    UsePotion onUsePotion;
    /// The potion has been picked up since it was handed out.
    bool HasTouched = false;
    /// The potion may be picked up or thrown (false from the throw until it is handed out again).
    bool canTouch = false;

    Potion() = default;
    Potion(const Potion& o) = default;

    void onEnable() override;
    /// Picks the potion up when the touch begins on it and no panel is open.
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    /// Any finger lifted while the potion is held throws it.
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;
};

void registerPotion(engine::TypeRegistry& registry);
