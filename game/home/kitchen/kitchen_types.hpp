#pragma once
// Registration of the kitchen (feeding).
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers GameControllerPetFood, FoodMenu, Food and FridgeUIICon (after the interaction types
/// they derive from).
void registerKitchen(engine::TypeRegistry& registry);
}
