#pragma once
// Registers the lumberjack's components (after the shared minigame types they derive from).
namespace engine {
class TypeRegistry;
}
namespace game {
void registerLumberjack(engine::TypeRegistry& registry);
}
