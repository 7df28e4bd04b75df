#pragma once
// The programmer's demo (`wobble --demo`): a scene built in code that shows the cooked art
// through the renderer, with a UI shop panel (text, a scrolling list, a button) on the right.
#include "engine/core/component.hpp"

namespace engine {

class TypeRegistry;
class World;

/// Turns its object about y at `degreesPerSecond`: a sprite goes edge-on and comes back mirrored.
class DemoSpin : public Behaviour {
public:
    float degreesPerSecond = 90.f;
    void update() override;
};

/// Builds the demo scene into the world's active scene: camera, room, pet, items and UI kit.
void buildDemoScene(World& world);

void registerDemoTypes(TypeRegistry& registry);

}  // namespace engine
