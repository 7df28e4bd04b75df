/*
 * Turns taps into pickaxe swings and keeps the supply of rocks going. A tap goes through DoPick to
 * PickingAnim, which hits the current rock; the hit that breaks it makes the rock call breakRock
 * and then GetNewRock, whose sequence brings the next one from the pool. CanPick and currentRock
 * gate this loop: without a rock a tap is dropped, and with a rock but a busy pickaxe it is
 * buffered. Coins run beside it and reach the wallet through GetCoin.
 */
#include "game/minigames/pick/game_controller_pick.hpp"

#include <algorithm>
#include <string>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/base/math.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/pick/rock.hpp"

engine::Ref<GameControllerPick> GameControllerPick::instance;

namespace {
void playClip(const std::string& tag, float vol, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, vol, pitch);
}
/// "00" … "09", then "10", "11", …
std::string twoDigits(int n) { return (n <= 9 ? "0" : "") + std::to_string(n); }
}  // namespace

void GameControllerPick::awake() {
    pool = gameObject().getComponent<ObjectPooling>();
    if (!pool) engine::log::warning(gameObject().path(), ": GameControllerPick needs an ObjectPooling beside it");
    TouchHandlerExtended::Init();
    if (TouchHandlerExtended* d = TouchHandlerExtended::instance.get()) {
        d->setTouchHandlerInterface(this);
        extraRegistration_ = true;
    }
    setAnimation(PickAnimations::IDLE);
    rockBreaks = 0;
    if (textCounter) textCounter->setText("00");
    instance = this;
    CanPick = true;
    BufferInput = false;
    coinsCount = std::max(0, world().settings().getInt(COIN_KEY, 0));  // a damaged negative balance reads as empty
    if (textCountCoins) textCountCoins->setText(std::to_string(coinsCount));
    // This sets CanPick back to false, so the first swing has to wait for the first rock: 0.1 s of
    // delay and 0.5 s of growth.
    GetNewRock(0.1f);
    hasGems = false;
}

void GameControllerPick::onDisable() {
    // Cleared only if it still points here, so a controller that has since taken over the instance
    // is not lost.
    if (instance.get() == this) instance = nullptr;
}

void GameControllerPick::onDestroy() {
    // The dispatcher outlives the scene: take back the registration made when created too, so
    // no dead entry is left behind in its lists after each visit.
    if (extraRegistration_)
        if (TouchHandlerExtended* d = TouchHandlerExtended::instance.get()) d->removeTouchHandlerInterface(this);
    extraRegistration_ = false;
    TouchHandlerInterface::onDestroy();
}

void GameControllerPick::setAnimation(const char* name) {
    if (Pick) Pick->setAnimation(0, name, true);
}

void GameControllerPick::vibrate(int ms) {
    if (auto* d = world().service<engine::DeviceServices>()) d->vibrate(ms);
}

void GameControllerPick::onTouchBegan(int, engine::Vec2) {
    if (!currentRock) return;
    DoPick();
    vibrate(20);
}

void GameControllerPick::DoPick() {
    if (!currentRock) return;
    if (!CanPick) {
        BufferInput = true;
        // Each new tap restarts the timer; otherwise an older tap's timer could wipe out the newer
        // one. A tap is kept for 0.25 s and a swing lasts 0.2 s, so one buffered during a swing is
        // still there when it ends.
        cancelInvoke("ResetBufferr");
        invoke("ResetBufferr", BUFFER_TIME, [this] { ResetBufferr(); });
        return;
    }
    BufferInput = false;
    cancelInvoke("ResetBufferr");
    CanPick = false;
    if (corutinePicking) stopSequence(corutinePicking);
    corutinePicking = startSequence(PickingAnim());
}

void GameControllerPick::ResetBufferr() { BufferInput = false; }

engine::Sequence GameControllerPick::PickingAnim() {
    setAnimation(PickAnimations::PICKING);
    engine::Random& random = world().random();
    const int k = random.range(1, 6);
    const float vol = random.range(0.8f, 1.f);
    const float pitch = random.range(0.8f, 1.5f);
    playClip(GameAudios::PICK + std::to_string(k), vol, pitch);
    // The hit lands at the start of the swing, so the rock may already be broken and currentRock
    // cleared during the wait below.
    if (MgPetPick::Rock* rock = currentRock.get()) rock->Picking();
    co_await engine::wait(SWING_TIME);
    setAnimation(PickAnimations::IDLE);
    CanPick = true;
    // Has to stay the last step: DoPick stops the sequence held in corutinePicking, which is this
    // one.
    if (BufferInput) DoPick();
}

// Call it after breakRock, which still needs currentRock to find the gems. With currentRock null,
// taps are ignored until SpawningNewRock sets the next rock.
void GameControllerPick::GetNewRock(float wait) {
    if (corutinePicking) stopSequence(corutinePicking);
    CanPick = false;
    BufferInput = false;
    currentRock = nullptr;
    cancelInvoke("ResetBufferr");
    setAnimation(PickAnimations::IDLE);
    startSequence(SpawningNewRock(wait), "SpawningNewRock");
}

engine::Sequence GameControllerPick::SpawningNewRock(float wait) {
    co_await engine::wait(wait);
    engine::Random& random = world().random();
    // The upper bound is left out, so this picks template "1" to "4".
    const int k = random.range(1, 5);
    engine::GameObject* g = pool ? pool->GetObjPool(std::to_string(k)) : nullptr;
    // With no pool or no free rock the sequence ends here and currentRock stays null, so taps have
    // no effect.
    if (!g) co_return;
    playClip(GameAudios::APPEAR, 0.5f, 1.f);
    playClip(GameAudios::PLOP, 1.f, 1.f);
    // Shrunk before it is switched on, so the rock does not flash up at full size before it grows.
    g->transform().setLocalScale({0, 0, 0});
    g->setActive(true);
    engine::tween::scale(g->transform(), 1.f, 0.5f).setEase(engine::Ease::OutBack).onComplete(this, [this] {
        CanPick = true;
    });
    // Set while the rock is still growing: a tap in that half second passes the rock check but
    // finds CanPick false.
    currentRock = g->getComponent<MgPetPick::Rock>();
    if (!currentRock) engine::log::warning(g->path(), ": a rock of the pool has no MgPetPick::Rock");
    if (random.range(0, 3) == 0) {
        hasGems = true;
        if (g->transform().childCount() > 1) g->transform().child(1)->gameObject().setActive(true);
    }
    engine::log::info(g->name());
}

void GameControllerPick::breakRock() {
    rockBreaks = engine::saturatingAdd(rockBreaks, 1);
    engine::Transform* gems = nullptr;
    if (MgPetPick::Rock* rock = currentRock.get())
        if (rock->transform().childCount() > 1) gems = rock->transform().child(1);
    // The rock has already been switched off by now, but its transform still tells where the gems
    // were.
    if (hasGems && gems && gems->childCount() > 0) SpawnCoins(gems->child(0)->position());
    hasGems = false;
    // The rock goes back to the pool and may return without gems, so they must not stay switched
    // on.
    if (gems) gems->gameObject().setActive(false);
    pulse(textCounter.get(), engine::Ease::OutQuad, 0.25f);
    if (textCounter) textCounter->setText(twoDigits(rockBreaks));
}

void GameControllerPick::SpawnCoins(engine::Vec3 position) {
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* coin = pool ? pool->GetObjPool(COIN_KEY) : nullptr;
        // Each coin is fetched separately, so a pool that runs short gives fewer coins instead of
        // none.
        if (!coin) continue;
        coin->transform().setPosition(position);
        coin->setActive(true);
    }
}

// Called once per coin on arrival, not when it is thrown: three coins from one rock make three
// separate writes, and a coin still in flight is not in the balance.
void GameControllerPick::GetCoin() {
    coinsCount = engine::saturatingAdd(coinsCount, 1);  // a full wallet stays full instead of wrapping
    world().settings().setInt(COIN_KEY, coinsCount);
    if (textCountCoins) textCountCoins->setText(std::to_string(coinsCount));
    pulse(textCountCoins.get(), engine::Ease::OutBack, 0.1f);
}

void GameControllerPick::pulse(engine::TextDisplay* text, engine::Ease ease, float back) {
    auto* counter = dynamic_cast<engine::Component*>(text);
    if (!counter) return;
    engine::Transform& t = counter->transform();
    // Coins can arrive faster than a pulse ends. Stopping the old tween and going back to scale 1
    // makes each pulse start from the same size instead of from wherever the last one was.
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    engine::tween::scale(t, 1.2f, 0.25f).setEase(ease).onComplete(&t, [&t, back] {
        engine::tween::scale(t, 1.f, back);
    });
}

namespace MgPetPick {
void registerPickController(engine::TypeRegistry& registry) {
    using C = GameControllerPick;
    registry.add<C>("GameControllerPick")
        .base<TouchHandlerInterface>()
        .field("Pick", &C::Pick)
        .field("textCounter", &C::textCounter)
        .field("textCountCoins", &C::textCountCoins)
        .field("CanPick", &C::CanPick)
        .field("BufferInput", &C::BufferInput)
        .field("pool", &C::pool)
        .field("currentRock", &C::currentRock)
        .field("rockBreaks", &C::rockBreaks)
        .field("coinsCount", &C::coinsCount)
        .field("hasGems", &C::hasGems)
        .staticField("instance", &C::instance)
        .op("DoPick", &C::DoPick)
        .op("GetNewRock", &C::GetNewRock)
        .op("breakRock", &C::breakRock)
        .op("SpawnCoins", &C::SpawnCoins)
        .op("GetCoin", &C::GetCoin)
        .op("ResetBufferr", &C::ResetBufferr);
}
}  // namespace MgPetPick
