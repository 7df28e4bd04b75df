#pragma once
// Registration of the bedroom and the accessory shop.
#include "engine/core/registry.hpp"

namespace game {
/// GameControllerPetBethroom and AccessoriesItem, with their fields and operations.
void registerBedroom(engine::TypeRegistry& registry);
}
