/*
 * Pays the controller as soon as the coin arrives, and leaves the cash sound, the switching off
 * and the return to the original parent to the separate collected step.
 */
#include "game/minigames/whack/coin_drop.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/whack/game_controller_whackamole_unicorn.hpp"

namespace MgPetWhack {

void CoinDrop::awake() {
    CoinDropBase::awake();
    Controller = world().findObjectOfType<GameControllerWhackamoleUnicorn>();
}

void CoinDrop::onArrived() {
    // Without a controller found in awake the coin pays nothing.
    if (Controller) Controller->GetCoin();
}

void CoinDrop::onCollected() {
    if (AudioManager::instance) AudioManager::instance->PlayClip("cash", 0.5f, 1.f);
    gameObject().setActive(false);
    backToOriginalParent();
}

void registerCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("MgPetWhack::CoinDrop").base<CoinDropBase>().field("Controller", &CoinDrop::Controller);
}

}  // namespace MgPetWhack
