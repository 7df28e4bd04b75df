#pragma once
// Registration of the bathroom (washing).
namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers the wash elements, their pool, the wash tools and the bathroom controller (after
/// the interaction types the tools derive from).
void registerPetBathroom(engine::TypeRegistry& registry);
}
