#pragma once
// Registers whack-a-unicorn's components (after the shared minigame types they derive from).
namespace engine {
class TypeRegistry;
}
namespace game {
void registerWhack(engine::TypeRegistry& registry);
}
