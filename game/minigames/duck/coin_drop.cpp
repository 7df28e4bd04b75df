/*
 * Supplies the duck game's side of a coin pickup built on CoinDropBase: awake finds the
 * controller, arrival credits the coin through it, and collection plays the sound, switches the
 * coin off and returns it to its original parent.
 */
#include "game/minigames/duck/coin_drop.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/duck/game_controller_duck_shoot_pixel.hpp"

namespace MgPetDuck {

void CoinDrop::awake() {
    CoinDropBase::awake();
    Controller = world().findObjectOfType<GameControllerDuckShootPixel>();
}

void CoinDrop::onArrived() {
    if (Controller) Controller->GetCoin();
}

void CoinDrop::onCollected() {
    if (AudioManager::instance) AudioManager::instance->PlayClip("cash", 0.5f, 1.f);
    gameObject().setActive(false);
    backToOriginalParent();
}

void registerCoinDrop(engine::TypeRegistry& registry) {
    registry.add<CoinDrop>("MgPetDuck::CoinDrop").base<CoinDropBase>().field("Controller", &CoinDrop::Controller);
}

}  // namespace MgPetDuck
