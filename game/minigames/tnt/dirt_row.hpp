#pragma once
// One row of the pit: its children are the dirt blocks (a sprite and a solid shape each).
#include <string>

#include "engine/core/component.hpp"

namespace engine {
class TypeRegistry;
}

namespace TntGame {

class DirtRow : public engine::Behaviour {
public:
    /// The intact look of a block.
    std::string spriteDirt;

    /// With at most two blocks left the row is done: each remaining block puffs, the row is
    /// restored whole for its next use, and true is returned. Otherwise nothing changes.
    bool CheckForLeftBlocks();
};

void registerDirtRow(engine::TypeRegistry& registry);

}  // namespace TntGame
