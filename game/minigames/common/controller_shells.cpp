/*
 * Registers the empty minigame controllers by name, so that each can be created from its type name
 * and have its Init called as an operation.
 */
#include "game/minigames/common/controller_shells.hpp"

#include "engine/core/registry.hpp"
#include "game/interaction/touch_handler.hpp"

void GameControllerPetFunRoom::awake() { TouchHandlerExtended::Init(); }

namespace game {
namespace {
// Registers T without fields, under the given name. The Init operation ignores its arguments and
// returns null; the call is virtual, so a shell that later overrides Init is served without a
// change here.
template <typename T>
void shell(engine::TypeRegistry& r, const char* name) {
    r.add<T>(name).op("Init", 0, [](T& c, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
        c.Init();
        return nullptr;
    });
}
}  // namespace

void registerControllerShells(engine::TypeRegistry& registry) {
    shell<GameControllerPetBounce>(registry, "GameControllerPetBounce");
    shell<GameControllerPetFunMenu>(registry, "GameControllerPetFunMenu");
    shell<GameControllerPetHitDuck>(registry, "GameControllerPetHitDuck");
    shell<GameControllerPetLumberjack>(registry, "GameControllerPetLumberjack");
    shell<GameControllerPetPick>(registry, "GameControllerPetPick");
    shell<GameControllerPetTnt>(registry, "GameControllerPetTnt");
    shell<GameControllerWhackaPet>(registry, "GameControllerWhackaPet");
    shell<GameControllerPetFunRoom>(registry, "GameControllerPetFunRoom");
}
}  // namespace game
