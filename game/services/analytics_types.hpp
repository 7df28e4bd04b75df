#pragma once
#include "engine/core/registry.hpp"

namespace game {
/// The play analytics and the parents' corner.
void registerAnalytics(engine::TypeRegistry& registry);
}  // namespace game
