#pragma once
// Registers the duck shoot's components (after the shared minigame types they derive from).
namespace engine {
class TypeRegistry;
}
namespace game {
void registerDuckShoot(engine::TypeRegistry& registry);
}
