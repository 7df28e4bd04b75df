#pragma once
// Registration of the kitchen (feeding) and the lab (potions).
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers GameControllerPetFood, FoodMenu, Food, FridgeUIICon, GameControllerPetLab,
/// PotionsMenu, Potion, PotionUI and MenuSlide (after the interaction types they derive from).
void registerKitchenLab(engine::TypeRegistry& registry);
}
