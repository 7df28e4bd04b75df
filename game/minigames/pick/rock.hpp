#pragma once
// One rock of rock picking, a pooled copy of one of four templates. Child 0 is the crack
// picture drawn over the rock, clear on a new rock and more opaque with each hit; child 1 is
// the gems picture (shown on one rock in three), whose own child 0 is where the coins come out.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class ParticleSystem;
class SpriteRenderer;
class TypeRegistry;
}  // namespace engine

namespace MgPetPick {

class Rock : public engine::Behaviour {
public:
    /// How far a hit tips the rock, degrees (towards the left, away from the pickaxe).
    static constexpr float SHAKE_ANGLE = 4.f;

    /// Hits the rock takes (template data, at least 1).
    int PickToBreak = 3;
    /// Chips of a hit.
    engine::Ref<engine::ParticleSystem> particlePick;
    /// Debris of the break.
    engine::Ref<engine::ParticleSystem> particleBreak;
    /// A dust cloud played with the debris, when set.
    engine::Ref<engine::ParticleSystem> particleDust;
    /// The crack picture of child 0, looked up on first use.
    engine::Ref<engine::SpriteRenderer> breakSprite;
    /// Hits taken so far.
    int curretPick = 0;

    /// A new rock: no cracks, no hits.
    void onEnable() override;
    /// One hit: chips and a deeper crack; the last hit breaks the rock and asks for the next.
    void Picking();

private:
    void takeBreakSprite();
    void shake();
};

void registerRock(engine::TypeRegistry& registry);

}  // namespace MgPetPick
