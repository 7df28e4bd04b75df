/*
 * Runs a climb in which each accepted tap sets a block, lifts the princess onto it and sometimes
 * sends out a chicken or a coin. PlaceBlock clears CanPlace and starts PlacingBlock, which sets it
 * again at its end; a tap in between is remembered in CanBuffer. CurrentPosition and the counters
 * carry the tower from one block to the next until ResetGame starts FadingScreen, which puts them
 * back. Blocks, skies, chicken and coin are borrowed from the pool by tag and switched on and off,
 * so leftovers of an earlier use have to be cleared.
 */
#include "game/minigames/climber/game_controller_princess_climber.hpp"

#include <algorithm>
#include <string>

#include "engine/base/math.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/component_tweens.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/climber/princess.hpp"

namespace {

void play(const std::string& tag, float vol, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, vol, pitch);
}

void vibrate(int ms) {
    if (auto* d = engine::world().service<engine::DeviceServices>()) d->vibrate(ms);
}

// An unset reference gives the origin, so callers can pass scene references without testing them.
engine::Vec3 positionOf(const engine::Ref<engine::Transform>& t) { return t ? t->position() : engine::Vec3(0, 0, 0); }

}  // namespace

void GameControllerPrincessClimber::awake() {
    pool = gameObject().getComponent<ObjectPooling>();
    CanPlace = true;
    CanBuffer = false;
    Counter = cycles = skyCount = skyCycle = 0;
    // Remembered here because FadingScreen moves her back to this spot for a new round.
    if (Princess) InitalPosPrincess = Princess->transform().position();
    // Init comes first so that there is an instance to register with; onDisable takes the
    // registration back.
    TouchHandlerExtended::Init();
    if (TouchHandlerExtended* d = TouchHandlerExtended::instance.get()) d->setTouchHandlerInterface(this);
    CurrentPosition = positionOf(InitalPos);
    countCoins = std::max(0, world().settings().getInt(COIN, 0));  // a damaged negative balance reads as empty
    ShowCoins();
}

void GameControllerPrincessClimber::onDisable() {
    world().time().setTimeScale(1);  // a fall frozen mid-hit must not leave the game frozen
    CanBuffer = false;
    if (TouchHandlerExtended* d = TouchHandlerExtended::instance.get()) d->removeTouchHandlerInterface(this);
}

void GameControllerPrincessClimber::onTouchBegan(int, engine::Vec2) { PlaceBlock(); }

// A tap while the princess is hit is dropped. CanPlace is cleared before the sequence starts, so a
// further tap goes to the buffer instead of starting a second placement.
void GameControllerPrincessClimber::PlaceBlock() {
    if (Princess && Princess->IsHit) return;
    if (CanPlace) {
        CanPlace = false;
        startSequence(PlacingBlock(), "PlacingBlock");
        return;
    }
    // A flag and not a count, so several taps during a placement are worth no more than one. Each
    // tap restarts the timer, and the buffer lapses TIME_CHECKBUFFER after the latest.
    CanBuffer = true;
    cancelInvoke("ResetBuffer");
    invoke("ResetBuffer", TIME_CHECKBUFFER, [this] { ResetBuffer(); });
}

engine::Sequence GameControllerPrincessClimber::PlacingBlock() {
    engine::Random& random = world().random();
    // Held weakly across the waits, like every object this sequence does not own.
    const engine::Ref<engine::GameObject> block = pool ? pool->GetObjPool(std::to_string(Counter)) : nullptr;
    // A missing pool ends here too, which is why the pool calls below need no test. CanPlace must
    // be set before leaving, or later taps would only be buffered.
    if (!block) {
        // Nothing to stand on: the tap is lost, the next one may try again.
        engine::log::warning("GameControllerPrincessClimber: no free block \"", Counter, "\"");
        CanPlace = true;
        co_return;
    }

    if (random.range(0, 4) == 0) {
        if (engine::GameObject* chicken = pool->GetObjPool(CHIKEN)) {
            chicken->setActive(true);
            // The chicken runs between the same two points either way. Starting at ChicekTarget it
            // gets an x scale of -1, which mirrors it for the opposite direction.
            const bool fromSpawn = random.range(0, 2) == 1;
            const engine::Vec3 from = positionOf(fromSpawn ? ChikenSpawnPos : ChicekTarget);
            const engine::Vec3 to = positionOf(fromSpawn ? ChicekTarget : ChikenSpawnPos);
            engine::Transform& t = chicken->transform();
            // A pooled chicken may still have a tween from its last run, which would go on moving
            // it after the new start position is set.
            engine::tween::kill(&t);
            t.setLocalScale({fromSpawn ? 1.f : -1.f, 1, 1});
            t.setPosition(from);
            // A run at an even pace: eased, it would dash in and crawl out.
            engine::tween::moveX(t, to.x, DurationChicken)
                .setEase(engine::Ease::Linear)
                .onComplete(chicken, [chicken] { chicken->setActive(false); });
        }
    }

    // Rolled separately from the chicken, so one block can bring both, either or neither.
    if (random.range(0, 4) == 0) {
        if (engine::GameObject* coin = pool->GetObjPool(COIN)) {
            engine::Transform& t = coin->transform();
            engine::tween::kill(&t);
            coin->setActive(true);
            const engine::Vec3 at = positionOf(SpawnCoinPos);
            t.setPosition(at);
            t.setLocalScale({1, 1, 1});
            // The coin rises half a unit in one second and sinks back without end, so the kill
            // above is needed before a reused coin gets a new place.
            engine::tween::moveY(t, at.y + 0.5f, 1.f)
                .setLoops(-1, engine::LoopType::Yoyo)
                .setEase(engine::Ease::InOutSine);
        }
    }

    block->transform().setPosition(CurrentPosition);
    // Moves on to the next block's place, and landing is measured from there. With a position of
    // 0, DistanceRocks 2 and PrincessOffset 1, the block goes to 0, she lands at 3 and her jump
    // peaks at 5.5.
    CurrentPosition.y += DistanceRocks;
    // Alternates between 0 and 1, so successive blocks use the pool tags "0" and "1" in turn.
    Counter = Counter + 1 >= 2 ? 0 : Counter + 1;
    const float landing = CurrentPosition.y + PrincessOffset;

    MgPrincessClimber::Princess* princess = Princess.get();
    if (princess) {
        princess->SetAnimation(PrincessAnimations::JUMP, true);
        play(JUMP, 0.5f, random.range(1.f, 1.2f));
        engine::tween::moveY(princess->transform(), landing + 2.5f, 0.25f);
    }
    // Longer than the 0.25 s rise, so the jump is over before the tween down to landing starts.
    co_await engine::wait(0.3f);

    // Fetched again after the wait because she may have been destroyed while the sequence was
    // suspended.
    if ((princess = Princess.get())) {
        princess->SetAnimation(PrincessAnimations::CRAFTING, true);
        engine::tween::moveY(princess->transform(), landing, 0.25f);
    }
    co_await engine::wait(0.1f);

    const float vol = random.range(0.5f, 1.f);
    play(PLACEBLOCK, vol, random.range(0.9f, 1.5f));
    if (block) {
        // Shrunk to nothing before it is activated, so the block never shows at full size ahead of
        // its growth.
        block->transform().setLocalScale({0, 0, 0});
        block->setActive(true);
        engine::tween::scale(block->transform(), 1.f, 0.25f).setEase(engine::Ease::OutBack);
    }
    vibrate(20);
    // The waits add up to 0.55 s per placement. The block starts growing at 0.4 s and needs 0.25
    // s, so it is still finishing when the next tap is accepted.
    co_await engine::wait(0.15f);

    if (block) Blocks.push_back(block);
    // cycles counts the placements finished before this one. The first three only add a block;
    // from the fourth on the oldest is hidden after the new one is added, which leaves three.
    if (cycles >= 3 && !Blocks.empty()) {
        if (engine::GameObject* oldest = Blocks.front().get()) oldest->setActive(false);
        Blocks.erase(Blocks.begin());
    }
    // Tested before the increment, so a sky piece comes with the first block, then the sixth, the
    // eleventh and so on.
    if (cycles % 5 == 0) PlaceSky();
    ++cycles;
    if ((princess = Princess.get())) princess->SetAnimation(PrincessAnimations::IDLE, true);
    CanPlace = true;
    // Has to follow CanPlace = true, otherwise PlaceBlock would only buffer the tap again.
    if (CanBuffer) PlaceBlock();
}

// Picks the next sky piece from two counters. skyCount moves on at each fourth piece and straight
// after an odd value, so the number in the tag runs 0, 0, 0, 0, 1, then "skyextra", then 2, 2, 3,
// 4, 4, 4, 5, 6, 6, 6, and stays at 7.
void GameControllerPrincessClimber::PlaceSky() {
    const std::string tag = skyCycle == 5 ? std::string("skyextra") : SKY + std::to_string(skyCount);
    engine::GameObject* sky = pool ? pool->GetObjPool(tag) : nullptr;
    // Leaves both counters as they are, so the next call asks for the same tag at the same height.
    if (!sky) return;
    sky->transform().setPosition(positionOf(SkyInitalPos) + engine::Vec3(0, static_cast<float>(skyCycle) * SkyOffset, 0));
    sky->setActive(true);
    Skies.emplace_back(sky);
    // An odd skyCount below 7 adds a piece without hiding one. The list therefore holds three
    // pieces at first and grows by one at 1, 3 and 5; from 7 on each new piece replaces the
    // oldest.
    if ((skyCycle >= 3 && skyCount % 2 == 0) || skyCount == 7) {
        if (engine::GameObject* oldest = Skies.front().get()) oldest->setActive(false);
        Skies.erase(Skies.begin());
    }
    ++skyCycle;
    if (skyCycle % 4 == 0)
        ++skyCount;
    else if (skyCount % 2 == 1)
        ++skyCount;
    skyCount = std::clamp(skyCount, 0, 7);
}

void GameControllerPrincessClimber::ShowCoins() {
    if (textCoins) textCoins->setText(std::to_string(countCoins));
}

void GameControllerPrincessClimber::GetCoin() {
    countCoins = engine::saturatingAdd(countCoins, 1);  // a full wallet stays full
    ShowCoins();
    // Saved with each coin, so the balance does not depend on how the round ends; FadingScreen
    // leaves countCoins alone.
    world().settings().setInt(COIN, countCoins);
    // A little pulse, so a child sees where the coin went.
    auto* counter = dynamic_cast<engine::Component*>(textCoins.get());
    if (!counter) return;
    engine::Transform& t = counter->transform();
    // Coins in quick succession would otherwise start the pulse from a half-grown scale. A full
    // pulse goes from 1 to 1.2 and back in 0.24 s.
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    engine::tween::scale(t, 1.2f, 0.12f).onComplete(&t, [&t] { engine::tween::scale(t, 1.f, 0.12f); });
}

void GameControllerPrincessClimber::ResetGame() { startSequence(FadingScreen(), "FadingScreen"); }

engine::Sequence GameControllerPrincessClimber::FadingScreen() {
    if (spriteFade) {
        engine::tween::kill(spriteFade.get());
        engine::tween::color(*spriteFade, engine::Color(1, 1, 1, 1), 1.5f);
    }
    if (AudioManager::instance) AudioManager::instance->FadeBackground(0, 1);
    // Half a second longer than the 1.5 s fade, so the scene is rearranged only once the fade
    // sprite is fully opaque.
    co_await engine::wait(2.f);

    Blocks.clear();
    Skies.clear();
    if (pool) pool->DeactiveAll();
    CanPlace = true;
    CanBuffer = false;
    // The same starting values as in awake; they belong with CurrentPosition, since together they
    // decide which block and sky come next and where.
    Counter = cycles = skyCount = skyCycle = 0;
    CurrentPosition = positionOf(InitalPos);
    if (MgPrincessClimber::Princess* princess = Princess.get()) {
        princess->transform().setPosition(InitalPosPrincess);
        princess->transform().setRotation(engine::Quat(1, 0, 0, 0));
        // Until this is cleared PlaceBlock ignores every tap.
        princess->IsHit = false;
        princess->MoveCamera({0, 0, 0});
        princess->SetCameraFollow(true);
        princess->SetAnimation(PrincessAnimations::IDLE, true);
    }
    if (AudioManager::instance) AudioManager::instance->FadeBackground(0.4f, 1);
    if (spriteFade) engine::tween::color(*spriteFade, engine::Color(1, 1, 1, 0), 1.5f);
}

namespace MgPrincessClimber {
void registerClimberController(engine::TypeRegistry& registry) {
    using C = GameControllerPrincessClimber;
    // The strings are keys of their own: renaming a member does not change them, and data that
    // refers to a key needs it spelled exactly as it is here.
    registry.add<C>("GameControllerPrincessClimber")
        .base<TouchHandlerInterface>()
        .field("InitalPos", &C::InitalPos)
        .field("SkyInitalPos", &C::SkyInitalPos)
        .field("ChikenSpawnPos", &C::ChikenSpawnPos)
        .field("ChicekTarget", &C::ChicekTarget)
        .field("SpawnCoinPos", &C::SpawnCoinPos)
        .field("Princess", &C::Princess)
        .field("DurationChicken", &C::DurationChicken)
        .field("spriteFade", &C::spriteFade)
        .field("textCoins", &C::textCoins)
        .field("Blocks", &C::Blocks)
        .field("Skies", &C::Skies)
        .field("pool", &C::pool)
        .field("CurrentPosition", &C::CurrentPosition)
        .field("InitalPosPrincess", &C::InitalPosPrincess)
        .field("Counter", &C::Counter)
        .field("cycles", &C::cycles)
        .field("skyCount", &C::skyCount)
        .field("skyCycle", &C::skyCycle)
        .field("countCoins", &C::countCoins)
        .field("CanPlace", &C::CanPlace)
        .field("CanBuffer", &C::CanBuffer)
        .op("PlaceBlock", &C::PlaceBlock)
        .op("GetCoin", &C::GetCoin)
        .op("ResetGame", &C::ResetGame);
}
}  // namespace MgPrincessClimber
