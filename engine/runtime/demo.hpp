#pragma once
// The programmer's demo (`wobble --demo`) is the data scene data/scenes/Demo.json: the cooked art
// through the renderer, with a UI shop panel (text, a scrolling list, a button) on the right. Its
// one behaviour of its own lives here.
#include "engine/core/component.hpp"

namespace engine {

class TypeRegistry;

/// Turns its object about y at `degreesPerSecond`: a sprite goes edge-on and comes back mirrored.
class DemoSpin : public Behaviour {
public:
    float degreesPerSecond = 90.f;
    void update() override;
};

/// Registers DemoSpin so the demo scene can name it.
void registerDemoTypes(TypeRegistry& registry);

}  // namespace engine
