#pragma once
// A buy button of the food shop (and of the fridge): shows the price and how many portions of
// its kind are in stock ("x05"); a press buys one with coins, or shakes and says no when the
// coins are not enough. A purchase refreshes the kitchen's stands, so an empty stand fills.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "game/home/kitchen/game_controller_pet_food.hpp"

class FridgeUIICon : public engine::Behaviour {
public:
    // Scene data
    FoodType type = FoodType::meat;
    /// Price in coins.
    int cost = 10;
    /// Shows the price; may be none.
    engine::Ref<engine::TextDisplay> textCost;
    /// The buy button, animated on a purchase or a refusal.
    engine::Ref<engine::Transform> btnBuy;
    /// The stock ("x05"); the text on child 0 when the scene leaves it unset.
    engine::Ref<engine::TextDisplay> textCounter;

    // Run-time state
    /// The stock as last read or bought.
    int currentAmount = 0;

    void onEnable() override;
    /// Buys one portion if the wallet allows.
    void tryBuy();

private:
    void ShowAmount();
};

void registerFridgeUIICon(engine::TypeRegistry& registry);
