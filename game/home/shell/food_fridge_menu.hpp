#pragma once
// A panel that closes itself: its close button plays the panel's closing animation and hides
// the panel 0.3 s later. A second press meanwhile does nothing.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/animator.hpp"

class FoodFridgeMenu : public engine::Behaviour {
public:
    /// The animator trigger that plays the closing animation.
    static constexpr const char* TRIGGER = "trigger";

    /// The animator on the panel's own object (taken from it when not set).
    engine::Ref<engine::Animator> anim;
    /// True from the panel's activation until its close button is pressed.
    bool isOpen = false;

    void awake() override;
    void onEnable() override;

    /// Plays "close-ui" and the closing animation, then hides the panel after 0.3 s.
    void CloseUI();
};

namespace game {
void registerFoodFridgeMenu(engine::TypeRegistry& registry);
}
