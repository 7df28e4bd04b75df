/*
 * Turns an object about y by speed times frame time, and registers that behaviour with its one
 * tunable field.
 */
#include "engine/runtime/demo.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace engine {

void DemoSpin::update() { transform().rotate({0, degreesPerSecond * world().time().deltaTime(), 0}); }

void registerDemoTypes(TypeRegistry& registry) {
    registry.add<DemoSpin>("DemoSpin").field("degreesPerSecond", &DemoSpin::degreesPerSecond);
}

}  // namespace engine
