#pragma once
// Where every engine component type is registered and every engine service is installed.
namespace engine {
class Engine;
/// Registers every engine component type with the registry (safe to call again).
void registerEngineTypes();
/// Creates the services of the floors (physics, tweens, rendering, audio...) in frame-phase order.
void installEngineServices(Engine& engine);
}  // namespace engine
