/*
 * Keeps the lumberjack's coin balance: awake loads it from the settings store, DropCoins puts
 * pooled pickups into the scene, and GetCoin adds one, saves it and redraws the counter. The
 * pickups reach the controller through the static instace, which awake sets and onDestroy clears.
 */
#include "game/minigames/lumberjack/game_controller_princess_lumberjack.hpp"

#include <algorithm>
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"

namespace MgPrincessLumberJack {

engine::Ref<GameControllerPrincessLumberjack> GameControllerPrincessLumberjack::instace;

void GameControllerPrincessLumberjack::awake() {
    instace = this;
    TouchHandlerExtended::Init();
    pool = world().findObjectOfType<ObjectPooling>();
    currentCoins = std::max(0, world().settings().getInt(KEY_COIN, 0));  // a damaged negative balance reads as empty
    ShowCoins();
}

void GameControllerPrincessLumberjack::onDestroy() {
    // Cleared only while it still points here, so the late end of an old controller does not wipe
    // out a newer one.
    if (instace.get() == this) instace = nullptr;
}

void GameControllerPrincessLumberjack::DropCoins(engine::Vec2 position) {
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* coin = pool ? pool->GetObjPool("coin") : nullptr;
        // If the pool hands out nothing, this coin is skipped together with its sound, and the
        // other one is still tried.
        if (!coin) continue;
        if (AudioManager::instance) AudioManager::instance->PlayClip("coin", 1, 1);
        coin->transform().setPosition({position.x, position.y, 0});
        coin->setActive(true);
    }
}

void GameControllerPrincessLumberjack::ShowCoins() {
    if (textCoins) textCoins->setText(std::to_string(currentCoins));
}

void GameControllerPrincessLumberjack::GetCoin() {
    currentCoins = engine::saturatingAdd(currentCoins, 1);  // a full wallet stays full
    world().settings().setInt(KEY_COIN, currentCoins);
    ShowCoins();
    // The counter answers each coin with a little pulse.
    auto* counter = dynamic_cast<engine::Component*>(textCoins.get());
    // Without a counter, or with one that is not a component, there is no transform to pulse; the
    // coin is already saved by then.
    if (!counter) return;
    engine::Transform& t = counter->transform();
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    // The second tween starts when the first completes, so the counter goes from 1 to 1.2 and back
    // in 0.24 s.
    engine::tween::scale(t, 1.2f, 0.12f).onComplete(&t, [&t] { engine::tween::scale(t, 1.f, 0.12f); });
}

void registerLumberjackController(engine::TypeRegistry& registry) {
    using C = GameControllerPrincessLumberjack;
    registry.add<C>("MgPrincessLumberJack::GameControllerPrincessLumberjack")
        .field("textCoins", &C::textCoins)
        .field("pool", &C::pool)
        .field("currentCoins", &C::currentCoins)
        .staticField("instace", &C::instace)
        .op("DropCoins", &C::DropCoins)
        .op("GetCoin", &C::GetCoin);
}

}  // namespace MgPrincessLumberJack
