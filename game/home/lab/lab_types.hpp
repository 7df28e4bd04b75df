#pragma once
// Registration of the lab (potions).
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers MenuSlide, GameControllerPetLab, PotionsMenu, Potion and PotionUI (after the
/// interaction types they derive from).
void registerLab(engine::TypeRegistry& registry);
}
