#pragma once
// Registers the minigames' shared components: the controller shells, the abstract base
// controller and the flying coin's base.
namespace engine {
class TypeRegistry;
}
namespace game {
void registerMinigameCommon(engine::TypeRegistry& registry);
}
