#pragma once
// Registers rock picking's components (after the shared minigame types they derive from).
namespace engine {
class TypeRegistry;
}
namespace game {
void registerPick(engine::TypeRegistry& registry);
}
