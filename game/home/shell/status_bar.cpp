/*
 * Shows one of the pet's needs as the height of a fill transform. Enabling the component finds the
 * fill and starts a polling sequence, which picks the value by statusType and passes it to
 * ChangeValue until the component is disabled.
 */
#include "game/home/shell/status_bar.hpp"

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"

void StatusBar::onEnable() {
    Bar = transform().childCount() > 0 ? transform().child(0) : nullptr;
    if (!Bar) {
        engine::log::warning("StatusBar ", gameObject().path(), ": no fill (child 0)");
        return;
    }
    Bar->setLocalScale({1, 1, 1});
    // Re-enabling the component before the old loop saw it disabled must not leave two loops.
    stopSequence("UpdatingUI");
    startSequence(UpdatingUI(), "UpdatingUI");
}

void StatusBar::ChangeValue(float value) {
    // The division is done in float, so a value of 25 gives a y scale of 0.25.
    if (Bar) Bar->setLocalScale({1, value / 100.f, 1});
}

engine::Sequence StatusBar::UpdatingUI() {
    for (;;) {
        // Tested after each wait, so the loop of a disabled bar ends at its next wake-up without
        // touching the fill again.
        if (!enabled()) co_return;
        switch (statusType) {
            case Pet::Status::food: ChangeValue(Pet::food); break;
            case Pet::Status::health: ChangeValue(Pet::health); break;
            case Pet::Status::happiness: ChangeValue(Pet::happines); break;
            case Pet::Status::energy: ChangeValue(Pet::energy); break;
            default: break;
        }
        co_await engine::wait(0.1f);
    }
}

namespace game {
void registerStatusBar(engine::TypeRegistry& registry) {
    registry.add<StatusBar>("StatusBar")
        .field("statusType", &StatusBar::statusType)
        .field("Bar", &StatusBar::Bar)
        .op("ChangeValue", &StatusBar::ChangeValue);
}
}  // namespace game
