#pragma once
// Registers the meteorite dodge's components.
namespace engine {
class TypeRegistry;
}
namespace game {
void registerDinoGame(engine::TypeRegistry& registry);
}
