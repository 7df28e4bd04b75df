/*
 * Runs the meteorite dodge. On start it wires touch input to the dinosaur and loads the wallet,
 * while Init sets the scene and launches two endless sequences, one dropping meteorites with their
 * shadows and one dropping coins. Touches do not move the dinosaur here; they write canMove and
 * goRight on currentDino. Meteorites and shadows are recycled by their active flag: an inactive
 * one is free to take, so whatever ends a fall must switch the object off.
 */
#include "game/minigames/dino/game_controller_pet_meteorite.hpp"

#include <algorithm>
#include <string>

#include "engine/base/math.hpp"
#include "engine/anim/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/interaction/animate_game_object.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/dino/dino.hpp"
#include "game/minigames/dino/meteorite.hpp"

engine::Ref<GameControllerPetMeteorite> GameControllerPetMeteorite::instance;

void GameControllerPetMeteorite::start() {
    pool = gameObject().getComponent<ObjectPooling>();
    instance = this;
    TouchHandlerExtended::Init();
    Init();
    touchHandler = gameObject().getComponent<TouchHandler>();
    if (touchHandler) {
        touchHandler->touchBegan += bind(&GameControllerPetMeteorite::touchDirection);
        touchHandler->touchMoved += bind(&GameControllerPetMeteorite::touchDirection);
        touchHandler->touchEnded += bind(&GameControllerPetMeteorite::touchRelease);
        touchHandler->touchStationary += bind(&GameControllerPetMeteorite::touchDirection);
    }
    coinsCount = std::max(0, world().settings().getInt(COIN_KEY, 0));  // a damaged negative balance reads as empty
    showCoins();
}

void GameControllerPetMeteorite::onDestroy() {
    // Cleared only while it still points here, so a controller destroyed after another has started
    // does not wipe the newer one's reference.
    if (instance.get() == this) instance = nullptr;
}

void GameControllerPetMeteorite::Init() {
    // Playing guards the whole set-up. A second pass would start a second pair of spawn sequences
    // and double the rate of everything that falls. If Init was called before start, the call in
    // start does nothing.
    if (!Playing) {
        if (FeddbackRed) FeddbackRed->color = engine::Color(1, 0, 0, 0);
        // Init runs before the dispatcher is taken in the first run, so look it up here too.
        if (auto* handler = gameObject().getComponent<TouchHandler>()) handler->setEnabled(true);
        gameObject().setActive(true);

        const bool landscape = orientation == Orientation::Landscape;
        if (PoofParticle) {
            PoofParticle->transform().setPosition({0, landscape ? -2.f : -6.f, 0});
            PoofParticle->play();
        }
        if (poofSound) poofSound->play();
        if (dino) {
            dino->transform().setPosition({0, landscape ? -4.59f : -8.f, 0});
            // The dinosaur gets its references before its object is switched on, so code that runs
            // on activation can already use them.
            dino->gc = this;
            dino->explosionParticles = explosionParticles;
            dino->FeedbackRedSprite = FeddbackRed;
            currentDino = dino;
            dino->gameObject().setActive(true);
        }
        if (explosionParticles) explosionParticles->stop();
        startSequence(generateMeteorites(), "generateMeteorites");
        startSequence(GenerateCoins(), "GenerateCoins");
        for (const auto& animated : AnimatedObjects)
            if (animated) animated->Play();
    }
    Playing = true;
}

// The marker is expected left of the centre: with point at x = -7 the draw is between -7 and 7.
// Without a marker everything falls at x = 0.
float GameControllerPetMeteorite::spawnX() {
    const float bound = point ? point->position().x : 0.f;
    return world().random().range(bound, -bound);
}

// Each round takes the first inactive meteorite, or clones the template when all are in the air,
// so the list grows no larger than the peak demand. With none free and no template the round drops
// nothing and the loop simply waits for the next one.
engine::Sequence GameControllerPetMeteorite::generateMeteorites() {
    co_await engine::endOfFrame();
    for (;;) {
        Meteorite* falling = nullptr;
        for (const auto& m : Meteorites)
            if (m && !m->gameObject().activeSelf()) {
                falling = m.get();
                break;
            }
        if (!falling && meteorite) {
            engine::GameObject* copy = world().instantiate(*meteorite, meteoriteParent.get());
            falling = copy->getComponent<Meteorite>();
            if (falling) Meteorites.emplace_back(falling);
        }
        if (falling) {
            // Placed before it is switched on, so a reused meteorite does not reappear for a
            // moment where it last landed.
            falling->transform().setPosition({spawnX(), 10, 0});
            falling->gameObject().setActive(true);
            falling->explosion = explosion;
            falling->explosionParticles = explosionParticles;
            // A reused meteorite may still hold the shadow of its previous fall, which may by now
            // belong to another one. If every shadow is taken, it falls without one and the null
            // is handled on landing.
            falling->shadow = nullptr;
            for (const auto& s : ShadowsPooling) {
                if (!s || s->activeSelf()) continue;
                const float groundY = ShadowPosY ? ShadowPosY->position().y : 0.f;
                // The fall is vertical, so the landing point shares the meteorite's x and only the
                // height comes from the ground line.
                s->transform().setPosition({falling->transform().position().x, groundY, 0});
                // Activation is what starts the growth, through ShadowFeedBack::onEnable.
                s->setActive(true);
                falling->shadow = s->getComponent<ShadowFeedBack>();
                break;
            }
        }
        co_await engine::wait(world().random().range(MinSpawnTime, MaxSpawnTime));
    }
}

// Coins begin after a 3 s head start and then use the same spacing limits as meteorites, but draw
// their own delays, so the two streams do not run in step.
engine::Sequence GameControllerPetMeteorite::GenerateCoins() {
    co_await engine::wait(3.f);
    for (;;) {
        SpawnCoins({spawnX(), 10, 0});
        co_await engine::wait(world().random().range(MinSpawnTime, MaxSpawnTime));
    }
}

void GameControllerPetMeteorite::SpawnCoins(engine::Vec3 position) {
    engine::GameObject* coin = pool ? pool->GetObjPool(COIN_KEY) : nullptr;
    // Without a pool, or when the pool gives no object, this coin is skipped and the sequence goes
    // on.
    if (!coin) return;
    coin->transform().setPosition(position);
    coin->setActive(true);
}

// The sign of x picks the side, so -3 walks left, 3 walks right and exactly 0 stops. Moved touches
// come here too, which lets a finger sliding across the middle turn the dinosaur round without
// being lifted.
void GameControllerPetMeteorite::touchDirection(int, engine::Vec2 touchPosition) {
    if (!currentDino) return;
    if (touchPosition.x < 0) {
        currentDino->canMove = true;
        currentDino->goRight = false;
    } else if (touchPosition.x > 0) {
        currentDino->canMove = true;
        currentDino->goRight = true;
    } else {
        currentDino->canMove = false;
    }
}

// The finger id is ignored, so lifting one of two fingers stops the walk until the other reports
// its next touch event.
void GameControllerPetMeteorite::touchRelease(int, engine::Vec2) {
    if (!currentDino) return;
    currentDino->canMove = false;
    currentDino->setAnimation(Dino::PetAnimations::idle);
}

void GameControllerPetMeteorite::showCoins() {
    if (textCountCoins) textCountCoins->setText(std::to_string(coinsCount));
}

void GameControllerPetMeteorite::GetCoin() {
    coinsCount = engine::saturatingAdd(coinsCount, 1);  // a full wallet stays full
    world().settings().setInt(COIN_KEY, coinsCount);
    showCoins();
    // The counter is held as a text interface, so the cast is needed to reach its transform. With
    // no counter the coin is already saved and only the pulse is skipped.
    auto* counter = dynamic_cast<engine::Component*>(textCountCoins.get());
    if (!counter) return;
    engine::Transform& t = counter->transform();
    // Coins can arrive during a running pulse. Ending it and going back to scale 1 keeps two
    // tweens from pulling on the same scale and starts each pulse from the same size.
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    // The pulse goes from 1 to 1.2 in 0.25 s, then back to 1 in 0.1 s, 0.35 s in all.
    engine::tween::scale(t, 1.2f, 0.25f).setEase(engine::Ease::OutBack).onComplete(&t, [&t] {
        engine::tween::scale(t, 1.f, 0.1f);
    });
}

void registerMeteoriteController(engine::TypeRegistry& registry) {
    using C = GameControllerPetMeteorite;
    registry.add<C>("GameControllerPetMeteorite")
        .staticField("instance", &C::instance)
        .field("orientation", &C::orientation)
        .field("textCountCoins", &C::textCountCoins)
        .field("ShadowsPooling", &C::ShadowsPooling)
        .field("ShadowPosY", &C::ShadowPosY)
        .field("PoofParticle", &C::PoofParticle)
        .field("Meteorites", &C::Meteorites)
        .field("AnimatedObjects", &C::AnimatedObjects)
        .field("FeddbackRed", &C::FeddbackRed)
        .field("touchHandler", &C::touchHandler)
        .field("dino", &C::dino)
        .field("meteorite", &C::meteorite)
        .field("currentDino", &C::currentDino)
        .field("meteoriteParent", &C::meteoriteParent)
        .field("point", &C::point)
        .field("explosionParticles", &C::explosionParticles)
        .field("coinsCount", &C::coinsCount)
        .field("explosion", &C::explosion)
        .field("poofSound", &C::poofSound)
        .field("MaxSpawnTime", &C::MaxSpawnTime)
        .field("MinSpawnTime", &C::MinSpawnTime)
        .field("Playing", &C::Playing)
        .field("pool", &C::pool)
        .op("Init", &C::Init)
        .op("GetCoin", &C::GetCoin)
        .op("SpawnCoins", &C::SpawnCoins);
}
