#pragma once
// Registers the princess climber's components.
namespace engine {
class TypeRegistry;
}
namespace game {
void registerClimber(engine::TypeRegistry& registry);
}
