#pragma once
// A buy button of the potion shop: shows the price and how many potions of its kind are in
// stock ("x03"); a press buys one with coins, or shakes and says no when the coins are not
// enough. A purchase refreshes the lab's stands, so an empty stand fills.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "game/home/lab/potions_menu.hpp"

class PotionUI : public engine::Behaviour {
public:
    // Scene data
    PotionsMenu::PotionType type = PotionsMenu::PotionType::health;
    /// Price in coins.
    int cost = 10;
    /// Shows the price; may be none.
    engine::Ref<engine::TextDisplay> textCost;
    /// The buy button, animated on a purchase or a refusal.
    engine::Ref<engine::Transform> btnBuy;
    /// The stock ("x03"); the text on child 0 when the scene leaves it unset.
    engine::Ref<engine::TextDisplay> textCounter;

    // Run-time state
    /// The stock as last read or bought.
    int currentAmount = 0;

    void onEnable() override;
    /// Buys one potion if the wallet allows.
    void TryBuy();

private:
    void ShowAmount();
};

void registerPotionUI(engine::TypeRegistry& registry);
