#pragma once
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers TNT digging: the controller, the TNT, the dirt rows and the coin pickup.
void registerTnt(engine::TypeRegistry& registry);
}  // namespace game
