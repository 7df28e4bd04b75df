/*
 * Runs waves of unicorns from a per-frame check and a timed sequence. When update finds no unicorn
 * up it sets generate, and the next update starts SpawnUniconrs, which places pooled unicorns one
 * after another with short waits. Touches arrive separately through onTouchBegan, which may send
 * out a coin; when it lands, GetCoin saves the balance and may set changeValue. That flag is acted
 * on in update, where it changes secs for unicorns placed later.
 */
#include "game/minigames/whack/game_controller_whackamole_unicorn.hpp"

#include <algorithm>

#include "engine/base/math.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/drawable.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/tools.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/whack/unicorn_whack.hpp"

namespace MgPetWhack {

void GameControllerWhackamoleUnicorn::awake() {
    pooling = gameObject().getComponent<UnicornWhackPool>();
    touchHandler = gameObject().getComponent<TouchHandler>();
    if (touchHandler) touchHandler->touchBegan += bind(&GameControllerWhackamoleUnicorn::onTouchBegan);
    if (auto* own = gameObject().getComponent<engine::AudioSource>()) own->setLoop(false);
    if (background) background->setLocalEulerAngles({0, 0, 0});
    score = std::max(0, world().settings().getInt(COIN_KEY, 0));
    secs = 4;
    ShowScore();
    generate = true;
    ScrollBackground();
}

void GameControllerWhackamoleUnicorn::ScrollBackground() {
    if (!backgroundTarget) return;
    const engine::Vec3 target = backgroundTarget->position();
    float delay = 0;
    // Piece 0 makes a single 15 s trip and is then switched off. The others loop every 30 s and
    // start 15 s apart: piece 1 at once, piece 2 after 15 s, piece 3 after 30 s. A null piece
    // takes no place in this spacing.
    for (std::size_t i = 0; i < AnimatedBackrgound.size(); ++i) {
        engine::Transform* piece = AnimatedBackrgound[i].get();
        if (!piece) continue;
        if (i == 0) {
            engine::GameObject* g = &piece->gameObject();
            engine::tween::move(*piece, target, 15.f).setEase(engine::Ease::Linear).onComplete(g, [g] {
                g->setActive(false);
            });
        } else {
            engine::tween::move(*piece, target, 30.f)
                .setEase(engine::Ease::Linear)
                .setLoops(-1, engine::LoopType::Restart)
                .setDelay(delay);
            delay += 15.f;
        }
    }
}

void GameControllerWhackamoleUnicorn::update() {
    // Several coins in one frame give at most one speed-up, as the flag is cleared here; from 4 s
    // the stay becomes 3.85 s, then 3.7 s.
    if (changeValue) {
        changeValue = false;
        if (secs < MAXVEL)
            secs = MAXVEL;
        else
            secs -= 0.15f;
    }
    if (generate) {
        generate = false;
        startSequence(SpawnUniconrs(), "SpawnUniconrs");
    }
    if (UnicornsUp() == 0 && !generate) generate = true;
}

int GameControllerWhackamoleUnicorn::UnicornsUp() const {
    // Without the parent the answer is 0, which update takes as an empty field.
    if (!unicornParent) return 0;
    int up = 0;
    for (int i = 0; i < unicornParent->childCount(); ++i) {
        const engine::GameObject& g = unicornParent->child(i)->gameObject();
        if (g.activeInHierarchy() && g.compareTag("Player")) ++up;
    }
    return up;
}

engine::Sequence GameControllerWhackamoleUnicorn::SpawnUniconrs() {
    engine::Random& random = world().random();
    const int n = random.range(1, 6);
    // The first n entries of a shuffled list give different holes without redrawing: the order 4,
    // 0, 5 with n = 2 fills holes 4 and 0. Fewer holes than n just end the wave early.
    randomOrder = Helpers::Tools::GenerateConsecutiveNumbers(0, static_cast<int>(positions.size()));
    Helpers::Tools::ShuffleNumbers(randomOrder);
    for (int i = 0; i < n && i < static_cast<int>(randomOrder.size()); ++i) {
        const int hole = randomOrder[static_cast<std::size_t>(i)];
        engine::Transform* h = positions[static_cast<std::size_t>(hole)].get();
        engine::GameObject* unicorn = pooling ? pooling->GetObjPool(unicornTag) : nullptr;
        // A hole that is not set or a pool with nothing to give costs the wave one unicorn, and
        // the loop goes on without waiting.
        if (!h || !unicorn) continue;
        // The back row (holes 0 to 2) draws behind the front row's grass.
        if (auto* r = unicorn->getComponent<engine::Drawable>()) r->setSortingOrder(hole < 3 ? 38 : 46);
        const engine::Vec3 at = h->position();
        unicorn->transform().setPosition(at);
        // pooling needs no test here, since the unicorn came from it.
        if (engine::GameObject* fx = pooling->GetObjPool(particleTag)) {
            fx->transform().setPosition({at.x, at.y + 3.3f, 0});
            fx->setActive(true);
        }
        // The stay and the home position go in before initUnicorn starts the unicorn. secs is read
        // for each one, so a speed-up in mid-wave already affects the rest of it.
        if (auto* u = unicorn->getComponent<UnicornWhack>()) {
            u->secsToWait = secs;
            u->originPos = at;
            u->initUnicorn();
        }
        co_await engine::wait(random.range(0.2f, 0.5f));
    }
}

void GameControllerWhackamoleUnicorn::onTouchBegan(int, engine::Vec2 touchPosition) {
    const engine::RaycastHit2D hit = engine::Physics2D::raycastPoint(world(), touchPosition);
    if (!hit || !hit.collider->compareTag("Player")) return;
    engine::GameObject* g = hit.gameObject();
    auto* unicorn = g ? g->getComponent<UnicornWhack>() : nullptr;
    if (!unicorn) return;
    unicorn->hitUnicorn();
    // A roll of 0 to 3 goes on to the coin; anything higher ends here with the unicorn only hit.
    if (world().random().range(0, 11) > 3) return;
    engine::GameObject* coin = pooling ? pooling->GetObjPool("coin") : nullptr;
    if (!coin) return;
    if (AudioManager::instance) {
        AudioManager::instance->PlayClip("plop", 1, 1);
        AudioManager::instance->PlayClip("plop", 1, 1);
    }
    coin->transform().setPosition(g->transform().position() + engine::Vec3(0, 2, 0));
    coin->setActive(true);
}

void GameControllerWhackamoleUnicorn::ShowScore() {
    if (scoreText) scoreText->setText(std::to_string(score));
}

void GameControllerWhackamoleUnicorn::GetCoin() {
    score = engine::saturatingAdd(score, 1);
    // score is the saved balance and not a count for this visit: starting at 13, the second coin
    // makes 15 and asks for a speed-up.
    if (score % TIMES_FOR_INCREASE_VEL == 0) changeValue = true;
    if (audioSourceMain && audioClipPoint) audioSourceMain->playOneShot(audioClipPoint, 0.5f);
    ShowScore();
    world().settings().setInt(COIN_KEY, score);
    auto* counter = dynamic_cast<engine::Component*>(scoreText.get());
    if (!counter) return;
    engine::Transform& t = counter->transform();
    // Coins can land closer together than the 0.24 s pulse, so the old one is dropped and the
    // scale reset before a new one starts.
    engine::tween::kill(&t);
    t.setLocalScale({1, 1, 1});
    engine::tween::scale(t, 1.2f, 0.12f).onComplete(&t, [&t] { engine::tween::scale(t, 1.f, 0.12f); });
}

void registerWhackController(engine::TypeRegistry& registry) {
    registry.add<UnicornWhackPool>("MgPetWhack::UnicornWhackPool").base<ObjectPooling>();
    using C = GameControllerWhackamoleUnicorn;
    registry.add<C>("MgPetWhack::GameControllerWhackamoleUnicorn")
        .field("unicornTag", &C::unicornTag)
        .field("particleTag", &C::particleTag)
        .field("scoreText", &C::scoreText)
        .field("score", &C::score)
        .field("unicornParent", &C::unicornParent)
        .field("background", &C::background)
        .field("positions", &C::positions)
        .field("audioSourceMain", &C::audioSourceMain)
        .field("audioClipPoint", &C::audioClipPoint)
        .field("AnimatedBackrgound", &C::AnimatedBackrgound)
        .field("backgroundTarget", &C::backgroundTarget)
        .field("touchHandler", &C::touchHandler)
        .field("randomOrder", &C::randomOrder)
        .field("generate", &C::generate)
        .field("secs", &C::secs)
        .field("changeValue", &C::changeValue)
        .field("pooling", &C::pooling)
        .op("GetCoin", &C::GetCoin)
        .op("UnicornsUp", &C::UnicornsUp);
}

}  // namespace MgPetWhack
