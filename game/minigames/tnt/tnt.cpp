/*
 * Runs the TNT as a cycle of swing, drop and blast, steered by two flags. While canMove is set,
 * update moves the object by hand; DropTnt clears it and leaves the motion to gravity. A solid
 * contact then starts Explosion, a sequence that spreads the blast over several waits, while
 * reaching a limit trigger takes the short way back through RestartTnt. Both ways pass through
 * resetBody and lightFuse before the next swing.
 */
#include "game/minigames/tnt/tnt.hpp"

#include <algorithm>
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/tnt/dirt_row.hpp"
#include "game/minigames/tnt/game_controller_tnt_game.hpp"
#include "game/motion/camera_shake.hpp"

namespace TntGame {

namespace {
void play(const char* tag) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, 1.f, 1.f);
}
// Everything in reach without one of these two tags is treated as a block, so another kind of
// collider placed near the pit would be switched off too.
bool blastable(const engine::Collider2D& c) {
    return !c.gameObject().compareTag(Tnt::TNT_TAG) && !c.gameObject().compareTag(Tnt::LIMIT_TAG);
}
}  // namespace

void Tnt::awake() {
    // Taken before the first swing moves the TNT, because resetBody brings it back here.
    const engine::Vec3 p = transform().position();
    startPosition = {p.x, p.y};
    rb = gameObject().getComponent<engine::Rigidbody2D>();
    audioSource = gameObject().getComponent<engine::AudioSource>();
    isOnAnimation = false;
}

void Tnt::start() {
    canMove = true;
    moveToLeft = true;
    lightFuse();
}

void Tnt::lightFuse() {
    if (particleWick) particleWick->play();
    if (audioSource) {
        audioSource->setPitch(1.f);
        audioSource->play();
    }
}

void Tnt::update() {
    if (!canMove) return;
    engine::Vec3 p = transform().position();
    const float step = velocity * world().time().deltaTime();
    p.x += moveToLeft ? step : -step;
    transform().setPosition(p);
    // The side decides the direction, not a toggle, so a TNT that overshoots by part of a step
    // still heads back instead of flipping each frame. Without an xLimit the limit is 0 and it
    // hovers around x = 0.
    const float limit = xLimit ? xLimit->position().x : 0.f;
    if (p.x >= limit) moveToLeft = false;
    if (p.x <= -limit) moveToLeft = true;
}

void Tnt::DropTnt() {
    if (!canMove) return;
    canMove = false;
    if (rb) rb->setGravityScale(3.f);
    play("fall");
}

void Tnt::onTriggerEnter(engine::Collider2D& other) {
    if (!other.gameObject().compareTag(LIMIT_TAG)) return;
    play("explosion");
    invoke("RestartTnt", 1.f, [this] { RestartTnt(); });
}

void Tnt::resetBody() {
    engine::Transform& t = transform();
    t.setEulerAngles({0, 0, 0});
    if (rb) {
        rb->setGravityScale(0.f);
        rb->sleep();
    }
    t.setPosition({startPosition.x, startPosition.y, 0});
    t.setLocalScale({1, 1, 1});
}

void Tnt::RestartTnt() {
    resetBody();
    canMove = true;
    moveToLeft = true;
    lightFuse();
}

void Tnt::onCollisionEnter(engine::Collision2D&) {
    // A body can touch several blocks at once; only the first contact may start a blast.
    if (isOnAnimation) return;
    isOnAnimation = true;
    startSequence(Explosion(), "Explosion");
}

engine::Vec3 Tnt::blastPoint() const {
    const engine::Transform& t = transform();
    return t.childCount() > 0 ? t.child(0)->position() : t.position();
}

engine::Sequence Tnt::Explosion() {
    engine::World& w = world();
    engine::Transform& t = transform();
    finishRowsCount = 0;
    if (audioSource) {
        engine::AudioSource* src = audioSource.get();
        engine::tween::to(
            src, [src] { return src->pitch(); }, [src](float v) { src->setPitch(v); }, 0.3f, 0.15f);
    }
    engine::tween::scale(t, engine::Vec3{0.8f, 0.9f, 1.f}, 0.1f).onComplete(&t, [&t] {
        engine::tween::scale(t, engine::Vec3{1.25f, 1.2f, 1.f}, 0.1f);
    });
    // The blast goes off during the swell, which runs from 0.1 to 0.2 s.
    co_await engine::wait(0.13f);

    if (engine::Camera* cam = engine::Camera::main(w))
        if (auto* shake = cam->gameObject().getComponent<CameraShake>()) shake->initShake(0.4f, 0.5f);
    if (particleWick) particleWick->stop();
    if (audioSource) audioSource->stop();
    const engine::Vec3 at = blastPoint();
    if (particleExplosion) {
        particleExplosion->transform().setPosition(at);
        particleExplosion->play();
    }
    play("explosion");

    GameControllerTntGame* controller = GameControllerTntGame::instace.get();
    for (engine::Collider2D* c : engine::Physics2D::overlapCircleAll(w, {at.x, at.y}, EXPLOSION_RANGE)) {
        if (!blastable(*c)) continue;
        engine::GameObject& block = c->gameObject();
        block.setActive(false);
        const engine::Vec3 bp = block.transform().position();
        // The cap counts coins already collected, so those still in flight do not use it up.
        if (w.random().range(0, 4) == 0 && controller &&
            controller->coinsCountPerGame < GameControllerTntGame::MAX_COINS)
            controller->SpawnCoins(bp, 1);
        if (controller) controller->PlayDirtParticles(bp);
    }
    for (engine::Collider2D* c : engine::Physics2D::overlapCircleAll(w, {at.x, at.y}, SCORCH_RANGE)) {
        // This wider circle takes in the first one too, so blocks just removed are passed over.
        // Scorching comes before the row check, which gives a finished row its intact look back.
        if (!blastable(*c) || !c->gameObject().activeInHierarchy()) continue;
        if (auto* sprite = c->gameObject().getComponent<engine::SpriteRenderer>()) sprite->sprite = spriteBlackDirt;
    }

    // Rows close up from below: each row rises by the cleared rows that were above it, so a
    // row above a cleared one stays in the pit instead of rising into the swing.
    std::vector<float> clearedAt;
    if (rowsParent) {
        for (int i = 0; i < rowsParent->childCount(); ++i) {
            engine::GameObject& row = rowsParent->child(i)->gameObject();
            if (!row.activeSelf()) continue;
            auto* dirt = row.getComponent<DirtRow>();
            if (!dirt || !dirt->CheckForLeftBlocks()) continue;
            ++finishRowsCount;
            // The height is noted now because SpawnDirtRows may reuse this very row and move it;
            // switching the row off is what makes it free for that.
            clearedAt.push_back(row.transform().position().y);
            row.setActive(false);
        }
    }
    if (finishRowsCount > 0) play("crumble");
    if (controller) controller->SpawnDirtRows(finishRowsCount);
    co_await engine::wait(0.1f);

    // About 0.23 s in, both scale tweens are over, so the normal scale set here is not
    // overwritten.
    resetBody();
    engine::log::info(finishRowsCount);

    if (finishRowsCount > 0 && rowsParent) {
        play("rumble");
        for (int i = 0; i < rowsParent->childCount(); ++i) {
            engine::Transform& row = *rowsParent->child(i);
            if (!row.gameObject().activeSelf()) continue;
            const float y = row.position().y;
            // With rows at 0, -2.517 and -5.034 and the top one cleared, the others each have one
            // above them and rise to 0 and -2.517. Fresh rows are already in place, so those lying
            // below a cleared height rise in the same way.
            const auto above = std::count_if(clearedAt.begin(), clearedAt.end(), [y](float c) { return c > y; });
            if (above == 0) continue;
            engine::tween::moveY(row, y + static_cast<float>(above) * ROW_HEIGHT, 1.f);
        }
        // Longer than the 1 s rise, so the rows are at rest before the TNT can drop again.
        co_await engine::wait(1.2f);
    } else {
        co_await engine::wait(0.8f);
    }

    // No wait separates these lines: a TNT dropped while isOnAnimation was still set would land
    // without a blast.
    canMove = true;
    moveToLeft = true;
    lightFuse();
    isOnAnimation = false;
}

void registerTnt(engine::TypeRegistry& registry) {
    registry.add<Tnt>("TntGame::Tnt")
        .field("xLimit", &Tnt::xLimit)
        .field("rowsParent", &Tnt::rowsParent)
        .field("velocity", &Tnt::velocity)
        .field("spriteBlackDirt", &Tnt::spriteBlackDirt)
        .field("touch", &Tnt::touch)
        .field("particleWick", &Tnt::particleWick)
        .field("particleExplosion", &Tnt::particleExplosion)
        .field("audioSource", &Tnt::audioSource)
        .field("startPosition", &Tnt::startPosition)
        .field("rb", &Tnt::rb)
        .field("canMove", &Tnt::canMove)
        .field("moveToLeft", &Tnt::moveToLeft)
        .field("finishRowsCount", &Tnt::finishRowsCount)
        .field("isOnAnimation", &Tnt::isOnAnimation)
        .op("DropTnt", &Tnt::DropTnt)
        .op("RestartTnt", &Tnt::RestartTnt);
}

}  // namespace TntGame
