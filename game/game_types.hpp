#pragma once
// Registers every game component type with the engine's registry (once per run; safe to repeat).
namespace game {
void registerGameTypes();
}
