#include "game/game_types.hpp"

namespace game {
void registerGameTypes() {}
}  // namespace game
