/*
 * Keeps the device kind as a service of the World, created on first request, and passes each
 * switch on to the InputState as well.
 */
#include "engine/input/input_platform.hpp"

#include <memory>

#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

InputPlatform& InputPlatform::of(World& world) {
    if (auto* p = world.service<InputPlatform>()) return *p;
    return *world.setService(std::make_shared<InputPlatform>());
}

void InputPlatform::set(World& world, Kind kind) {
    of(world).kind_ = kind;
    // Only an InputState that is already registered gets the setting, so register it before
    // calling this.
    if (auto* in = world.service<InputState>()) in->setMousePresent(kind != Kind::Phone);
}

bool InputPlatform::set(World& world, std::string_view name) {
    if (name == "desktop") set(world, Kind::Desktop);
    else if (name == "web") set(world, Kind::Web);
    else if (name == "phone") set(world, Kind::Phone);
    else return false;
    return true;
}

}  // namespace engine
