/*
 * Keeps the coin balance of the pit and brings out its coins, dust clouds and fresh rows. The
 * balance is read from the settings once in awake; from then on GetCoin changes the copy in
 * memory, writes it back and refreshes the counter. Coins and dust come from one pool under
 * different keys, and when the pool is absent or gives nothing, nothing appears. Rows do not come
 * from that pool: an inactive child of rowsParent is itself the free row.
 */
#include "game/minigames/tnt/game_controller_tnt_game.hpp"

#include <algorithm>

#include "engine/base/math.hpp"
#include "engine/anim/particle_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"

namespace TntGame {

// Being static, the cap is shared by all controllers, and a changed value stays after one of them
// is destroyed.
int GameControllerTntGame::MAX_COINS = 40;
engine::Ref<GameControllerTntGame> GameControllerTntGame::instace;

void GameControllerTntGame::awake() {
    instace = this;
    TouchHandlerExtended::Init();
    pool = gameObject().getComponent<ObjectPooling>();
    coinsCount = std::max(0, world().settings().getInt(COIN_KEY, 0));  // a damaged negative balance reads as empty
    coinsCountPerGame = 0;
    ShowCoins();
}

void GameControllerTntGame::onDestroy() {
    // A newer controller may already have taken the pointer in its awake, and must keep it when
    // this one goes.
    if (instace.get() == this) instace = nullptr;
}

void GameControllerTntGame::ShowCoins() {
    if (textCountCoins) textCountCoins->setText(std::to_string(coinsCount));
}

void GameControllerTntGame::GetCoin() {
    coinsCount = engine::saturatingAdd(coinsCount, 1);  // a full wallet stays full
    coinsCountPerGame = engine::saturatingAdd(coinsCountPerGame, 1);
    world().settings().setInt(COIN_KEY, coinsCount);
    ShowCoins();
    auto* counter = dynamic_cast<engine::Component*>(textCountCoins.get());
    if (!counter) return;
    engine::Transform& t = counter->transform();
    // A coin may land while the last pulse still runs; ending it and going back to scale 1 makes
    // each pulse start alike.
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    engine::tween::scale(t, 1.2f, 0.25f).setEase(engine::Ease::OutBack).onComplete(&t, [&t] {
        engine::tween::scale(t, 1.f, 0.1f);
    });
}

void GameControllerTntGame::SpawnCoins(engine::Vec3 position, int coins) {
    for (int i = 0; i < coins; ++i) {
        engine::GameObject* coin = pool ? pool->GetObjPool(COIN_KEY) : nullptr;
        if (!coin) continue;
        coin->transform().setPosition(position);
        coin->setActive(true);
    }
}

void GameControllerTntGame::SpawnDirtRows(int rowsNumber) {
    if (!rowsParent) return;
    for (int i = 0; i < rowsNumber; ++i) {
        if (i >= static_cast<int>(spawnRowPositions.size())) {
            // Scene data with too few spawn positions: the rest are not refilled.
            engine::log::warning("GameControllerTntGame: no spawn position for fresh row ", i);
            break;
        }
        // A row switched on here fails the test of the next pass, so each pass finds another one:
        // with children A active, B and C inactive and D last, two fresh rows are B at position 0
        // and C at position 1. With no row free the pass changes nothing.
        const int last = rowsParent->childCount() - 1;
        for (int c = 0; c < last; ++c) {
            engine::GameObject& row = rowsParent->child(c)->gameObject();
            if (row.activeSelf()) continue;
            row.setActive(true);
            row.transform().setPosition(spawnRowPositions[static_cast<std::size_t>(i)]);
            engine::log::info(row.name());
            break;
        }
    }
}

void GameControllerTntGame::PlayDirtParticles(engine::Vec3 position) {
    engine::GameObject* dust = pool ? pool->GetObjPool(DIRT_KEY) : nullptr;
    if (!dust) return;
    dust->transform().setPosition(position);
    dust->setActive(true);
    if (auto* ps = dust->getComponent<engine::ParticleSystem>()) ps->play();
}

void registerTntController(engine::TypeRegistry& registry) {
    using C = GameControllerTntGame;
    registry.add<C>("TntGame::GameControllerTntGame")
        .staticField("MAX_COINS", &C::MAX_COINS)
        .field("spawnRowPositions", &C::spawnRowPositions)
        .field("rowsParent", &C::rowsParent)
        .field("textCountCoins", &C::textCountCoins)
        .field("coinsCount", &C::coinsCount)
        .field("coinsCountPerGame", &C::coinsCountPerGame)
        .field("pool", &C::pool)
        .op("GetCoin", &C::GetCoin)
        .op("SpawnCoins", &C::SpawnCoins)
        .op("SpawnDirtRows", &C::SpawnDirtRows)
        .op("PlayDirtParticles", &C::PlayDirtParticles);
}

}  // namespace TntGame
