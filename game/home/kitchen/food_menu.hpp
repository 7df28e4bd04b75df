#pragma once
// A food stand of the kitchen's carousel: shows how many portions of its kind are in stock and,
// while there are any, holds one portion that the player can pick up; when the stock is empty
// it shows its own empty picture instead. A thrown portion takes one off the stock and the
// stand hands out the next.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/home/kitchen/game_controller_pet_food.hpp"

class FoodMenu : public engine::Behaviour {
public:
    // Scene data
    FoodType type = FoodType::meat;

    // Run-time state (looked up when the stand first becomes active, unless the scene sets them)
    /// The stock, on child 0 of the stand.
    engine::Ref<engine::TextDisplay> textCounter;
    /// The stand's own picture (its first sprite renderer), shown only while the stock is empty.
    engine::Ref<engine::SpriteRenderer> sprite;
    /// The stock as last read.
    int currentAmount = 0;
    /// The stand has looked up its parts and subscribed to the kitchen's refresh.
    bool HasInit = false;

    void onEnable() override;

    /// Re-reads the stock and shows it; hands out a portion if the stand has none and there is
    /// stock, else shows the empty picture.
    void Getfood();
    /// A portion from this stand was thrown: the pet eats, the stock drops by one (stored), and
    /// the next portion comes out.
    void UsedObject();

private:
    GameControllerPetFood* kitchen() const;
    void ShowAmount();
};

void registerFoodMenu(engine::TypeRegistry& registry);
