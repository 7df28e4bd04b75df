#pragma once
// One need shown as a bar: the bar's first child is its fill, stretched along its local y in
// proportion to the need. Polls the pet's needs ten times a second (nothing notifies it).
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/home/pet/pet.hpp"

class StatusBar : public engine::Behaviour {
public:
    // Scene data
    /// The need this bar shows (dirty and idle are never updated: the bar stays full).
    Pet::Status statusType = Pet::Status::food;
    // Run-time state
    /// The fill: child 0 of the bar's object, taken each time the bar becomes active.
    engine::Ref<engine::Transform> Bar;

    void onEnable() override;

    /// Sets the fill's local scale to (1, value / 100, 1); not clamped, so above 100 overfills.
    void ChangeValue(float value);
    /// The polling loop: one update at once, then one every 0.1 s of game time.
    engine::Sequence UpdatingUI();
};

namespace game {
void registerStatusBar(engine::TypeRegistry& registry);
}
