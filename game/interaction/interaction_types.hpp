#pragma once
// Registers the touch dispatch, drag, touchable, button and pool components.
namespace engine {
class TypeRegistry;
}

void registerInteraction(engine::TypeRegistry& registry);
