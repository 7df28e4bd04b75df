/*
 * Runs the duck shoot from a start delayed by 0.1 s: an endless sequence launches pooled ducks
 * while taps throw the tomato in the hand. A throw goes from onTouchBegan through a 0.25 s flight
 * to TomatoLanded, which shows a splash and calls getTomato for the next one. CanThrow and the
 * enabled state of the touch handler together decide whether a tap counts. Coins come in through
 * GetCoin, which updates the balance, the settings store and the counter.
 */
#include "game/minigames/duck/game_controller_duck_shoot_pixel.hpp"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/base/math.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "game/interaction/animate_game_object.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/duck/duck.hpp"

namespace MgPetDuck {

void GameControllerDuckShootPixel::awake() {
    pooling = gameObject().getComponent<ObjectPooling>();
    touchHandler = gameObject().getComponent<TouchHandler>();
    if (touchHandler) {
        touchHandler->touchBegan += bind(&GameControllerDuckShootPixel::onTouchBegan);
        touchHandler->touchMoved += bind(&GameControllerDuckShootPixel::onTouchMoved);
        touchHandler->touchEnded += bind(&GameControllerDuckShootPixel::onTouchEnded);
    }
    // A negative balance from a damaged store reads as empty.
    CurrentCoins = std::max(0, world().settings().getInt(COIN_KEY, 0));
    ShowCoins();
    invoke("Init", 0.1f, [this] { Init(); });
}

void GameControllerDuckShootPixel::onEnable() {
    if (AnimatedClouds && PosAnimClouds) {
        // One drift at a time: a second activation must not stack a second tween on the clouds.
        cloudTween_.kill();
        // Loops without end: each lap takes 50 s, then the clouds jump back to the x where the
        // tween started.
        cloudTween_ = engine::tween::moveX(*AnimatedClouds, PosAnimClouds->position().x, 50.f)
                          .setLoops(-1, engine::LoopType::Restart);
    }
    for (auto& a : AnimatedObjects)
        if (a) a->Play();
}

// Pauses just the decorations; the cloud drift is killed in Exit or by the activation that
// restarts it.
void GameControllerDuckShootPixel::onDisable() {
    for (auto& a : AnimatedObjects)
        if (a) a->Pause();
}

void GameControllerDuckShootPixel::Init() {
    TouchHandlerExtended::Init();
    startSequence(generateDucks(), "generateDucks");
    getTomato();
    // Leaves one of the first two tomatoes free for the next throw. If the scene starts with
    // tomato 0 shown and 1 hidden, getTomato picks 1, both are then active, and 0 is hidden here.
    if (tomatosObjects.size() >= 2 && tomatosObjects[0] && tomatosObjects[1] &&
        tomatosObjects[0]->activeSelf() && tomatosObjects[1]->activeSelf())
        tomatosObjects[0]->setActive(false);
}

engine::Sequence GameControllerDuckShootPixel::generateDucks() {
    for (;;) {
        engine::GameObject* g = pooling ? pooling->GetObjPool(DUCK_KEY) : nullptr;
        if (g) {
            if (auto* duck = g->getComponent<Duck>()) {
                duck->gc = this;
                duck->x1 = x1;
                duck->x2 = x2;
                duck->y1 = y1;
                duck->y2 = y2;
            }
            // Activation comes last because it runs the duck's onEnable, which launches it, so the
            // controller and the lane marks must be in place by then.
            g->setActive(true);
        }
        // The wait also follows a round in which the pool gave no duck, so the endless loop gives
        // up control on each pass and simply tries again later.
        co_await engine::wait(world().random().range(0.8f, 2.4f));
    }
}

// Relies on an inactive tomato other than the current one, because the touches switched off first
// come back on when the new tomato ends its slide.
void GameControllerDuckShootPixel::getTomato() {
    if (touchHandler) touchHandler->setEnabled(false);
    engine::GameObject* next = nullptr;
    for (auto& t : tomatosObjects) {
        // The current tomato is passed over even when it is already hidden, so two tomatoes
        // alternate: after 0 is thrown 1 is taken, and after 1 it is 0 again.
        if (t && !t->activeSelf() && t.get() != currentTomato.get()) {
            next = t.get();
            break;
        }
    }
    if (!next) return;
    engine::Transform& tr = next->transform();
    // Clears what the last throw left on this tomato: its tweens first, then the landing position
    // and the half-size scale.
    engine::tween::kill(&tr);
    if (tomatoPosition) tr.setPosition(tomatoPosition->position());
    tr.setLocalScale({1, 1, 1});
    next->setActive(true);
    if (duckSound && GetTomatoclip) duckSound->playOneShot(GetTomatoclip, 0.5f);
    // Only x moves, to 0 in 0.5 s; the height stays that of tomatoPosition.
    engine::tween::moveX(tr, 0.f, 0.5f).onComplete(this, [this] {
        if (touchHandler) touchHandler->setEnabled(true);
    });
    currentTomato = next;
    // Throwing is allowed from here on, but taps stay out until the slide ends because the handler
    // is still off.
    CanThrow = true;
}

engine::GameObject* GameControllerDuckShootPixel::GetSplashEffect() const {
    for (const auto& s : SplashEffectsPooling)
        if (s && !s->activeSelf()) return s.get();
    return nullptr;
}

void GameControllerDuckShootPixel::onTouchBegan(int, engine::Vec2 touchPosition) {
    // A tap exactly on the line does not throw, and without a line no tap does.
    if (!limitY || !(touchPosition.y > limitY->position().y) || !CanThrow) return;
    engine::GameObject* tomato = currentTomato.get();
    if (!tomato) return;
    // Cleared before the flight starts, so a second tap within the 0.25 s cannot throw the same
    // tomato again.
    CanThrow = false;
    if (duckSound && Throwing) duckSound->playOneShot(Throwing, 0.5f);
    engine::Transform& t = tomato->transform();
    engine::tween::jump(t, {touchPosition.x, touchPosition.y, 5.f}, 5.f, 1, 0.25f);
    engine::Ref<engine::GameObject> thrown = tomato;
    // Arc and shrink both last 0.25 s, so the end of the shrink serves as the landing. The
    // callback carries its own reference to the thrown tomato and does not depend on
    // currentTomato.
    engine::tween::scale(t, 0.5f, 0.25f).onComplete(this, [this, thrown] { TomatoLanded(thrown.get()); });
}

void GameControllerDuckShootPixel::TomatoLanded(engine::GameObject* tomato) {
    if (!tomato) return;
    // When no mark is free, only the picture is left out; the sound and the change of tomato still
    // follow.
    if (engine::GameObject* splash = GetSplashEffect()) {
        splash->transform().setPosition(tomato->transform().position());
        splash->setActive(true);
    }
    if (splashSound) splashSound->play();
    tomato->setActive(false);
    getTomato();
    CanThrow = true;
}

void GameControllerDuckShootPixel::onTouchMoved(int, engine::Vec2) {}
void GameControllerDuckShootPixel::onTouchEnded(int, engine::Vec2) {}

void GameControllerDuckShootPixel::ShowCoins() {
    if (textCoins) textCoins->setText(std::to_string(CurrentCoins));
}

void GameControllerDuckShootPixel::GetCoin() {
    CurrentCoins = engine::saturatingAdd(CurrentCoins, 1);  // a full wallet stays full
    world().settings().setInt(COIN_KEY, CurrentCoins);
    if (CoinIMG) {
        engine::Transform& t = *CoinIMG;
        engine::tween::kill(&t);
        // A coin that arrives in mid-pulse starts again from size 1, so quick coins cannot make
        // the icon grow step by step.
        t.setLocalScale({1, 1, 1});
        // Two yoyo loops give one pulse: 1 to 1.25 and back to 1, 0.5 s in all.
        engine::tween::scale(t, 1.25f, 0.25f).setLoops(2, engine::LoopType::Yoyo);
    }
    ShowCoins();
}

void GameControllerDuckShootPixel::Win() { startSequence(WinAnim(), "WinAnim"); }

engine::Sequence GameControllerDuckShootPixel::WinAnim() {
    if (duckSound && WinSound) duckSound->playOneShot(WinSound, 0.75f);
    co_await engine::wait(2.f);
}

void GameControllerDuckShootPixel::Exit() {
    gameObject().setActive(false);
    for (auto& t : tomatosObjects)
        if (t) t->setActive(false);
    for (auto& s : SplashEffectsPooling)
        if (s) s->setActive(false);
    for (engine::Transform* parent : {tomatoParent.get(), particlesParent.get()}) {
        if (!parent) continue;
        for (int i = 0; i < parent->childCount(); ++i) world().destroy(&parent->child(i)->gameObject());
    }
    cloudTween_.kill();
    if (AnimatedClouds) {
        engine::tween::kill(AnimatedClouds.get());
        // The drift has no end of its own, so it is killed before the clouds go back to the
        // origin, where the next activation starts it again.
        AnimatedClouds->setPosition({0, 0, 0});
    }
    // With no tomato in the hand onTouchBegan ignores taps, and the next getTomato may pick any
    // hidden one.
    currentTomato = nullptr;
}

void registerDuckShootController(engine::TypeRegistry& registry) {
    using C = GameControllerDuckShootPixel;
    // Run-time state such as currentTomato and CurrentCoins is listed beside the scene data; the
    // touch handlers and the sequences are not listed as operations.
    registry.add<C>("MgPetDuck::GameControllerDuckShootPixel")
        .field("CoinIMG", &C::CoinIMG)
        .field("textCoins", &C::textCoins)
        .field("SplashEffectsPooling", &C::SplashEffectsPooling)
        .field("AnimatedObjects", &C::AnimatedObjects)
        .field("AnimatedClouds", &C::AnimatedClouds)
        .field("PosAnimClouds", &C::PosAnimClouds)
        .field("Throwing", &C::Throwing)
        .field("GetTomatoclip", &C::GetTomatoclip)
        .field("duckSound", &C::duckSound)
        .field("splashSound", &C::splashSound)
        .field("duckClip", &C::duckClip)
        .field("fallingDuck", &C::fallingDuck)
        .field("WinSound", &C::WinSound)
        .field("tomatosObjects", &C::tomatosObjects)
        .field("tomatoPosition", &C::tomatoPosition)
        .field("touchHandler", &C::touchHandler)
        .field("x1", &C::x1)
        .field("x2", &C::x2)
        .field("y1", &C::y1)
        .field("y2", &C::y2)
        .field("limitY", &C::limitY)
        .field("tomatoParent", &C::tomatoParent)
        .field("particlesParent", &C::particlesParent)
        .field("currentTomato", &C::currentTomato)
        .field("CanThrow", &C::CanThrow)
        .field("CurrentCoins", &C::CurrentCoins)
        .field("pooling", &C::pooling)
        .op("Init", &C::Init)
        .op("getTomato", &C::getTomato)
        .op("GetCoin", &C::GetCoin)
        .op("Win", &C::Win)
        .op("Exit", &C::Exit);
}

}  // namespace MgPetDuck
