#include "game/game_types.hpp"

#include "engine/core/registry.hpp"
#include "game/interaction/camera_fitting.hpp"
#include "game/pet/pet.hpp"

namespace game {
void registerGameTypes() {
    auto& r = engine::TypeRegistry::global();
    registerPet(r);
    registerCameraFitting(r);
}
}  // namespace game
