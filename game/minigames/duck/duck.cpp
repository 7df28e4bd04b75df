/*
 * Drives one target duck through a reusable cycle. Activation picks a lane, a side and a first
 * vertical direction at random, and update carries the duck across, bobbing, until it passes the
 * far marker. A hit by an object tagged Enemies stops it and starts the falling sequence instead.
 * Both endings switch the object off, and the next activation resets its pose. The four markers
 * x1, x2, y1 and y2 must be set before activation, or the duck stays still.
 */
#include "game/minigames/duck/duck.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/drawable.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/duck/game_controller_duck_shoot_pixel.hpp"

namespace MgPetDuck {

// Children are addressed by position, 0 for the front and 1 for the back, so their order in the
// scene matters. A missing child gives null, which callers check.
engine::Transform* Duck::part(int index) const {
    return index < transform().childCount() ? transform().child(index) : nullptr;
}

void Duck::awake() {
    collider = gameObject().getComponent<engine::Collider2D>();
    pools = world().findObjectOfType<ObjectPooling>();
    // The fall moves the back part down, so its resting place is kept here for onEnable to
    // restore.
    if (engine::Transform* back = part(1)) originPosBackDuck = back->localPosition();
}

// Reaches the direct children and the first child of each one that has a drawable itself; anything
// nested deeper keeps its own order.
void Duck::setLaneOrder(int order) {
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* c = transform().child(i);
        auto* d = c->gameObject().getComponent<engine::Drawable>();
        if (!d) continue;
        d->setSortingOrder(order);
        if (c->childCount() > 0)
            if (auto* inner = c->child(0)->gameObject().getComponent<engine::Drawable>()) inner->setSortingOrder(order);
    }
}

void Duck::onEnable() {
    engine::Transform* front = part(0);
    engine::Transform* back = part(1);
    transform().setEulerAngles({0, 0, 0});
    if (front) front->setLocalEulerAngles({0, 0, 0});
    if (back) {
        back->setLocalEulerAngles({0, 0, 0});
        back->setLocalPosition(originPosBackDuck);
    }
    isOnAnimation = false;
    move = false;
    if (front) front->gameObject().setActive(true);
    if (!x1 || !x2 || !y1 || !y2) return;  // not launched by a controller: stays put

    engine::Random& random = world().random();
    n = random.range(0, 2) == 1 ? -1 : 1;
    // Lane height and drawing order are chosen together, so a duck at y2 is drawn with the front
    // lane and one at y1 with the back lane.
    if (random.range(0, 2) == 1) {
        limitY = y2;
        setLaneOrder(FRONT_LANE_ORDER);
    } else {
        limitY = y1;
        setLaneOrder(BACK_LANE_ORDER);
    }
    const float laneY = limitY->position().y;
    if (random.range(0, 2) == 1) {
        transform().setPosition({x2->position().x, laneY, 5});
        spawnRight = true;
        // This angle must be set while the root is still unturned. The root's half turn then
        // carries the back part along, from -90 to 90, the same edge-on angle the other side sets
        // directly.
        if (back) back->setEulerAngles({0, -90, 0});
        transform().setEulerAngles({0, 180, 0});
    } else {
        transform().setPosition({x1->position().x, laneY, 5});
        if (back) back->setEulerAngles({0, 90, 0});
        spawnRight = false;
    }
    // The last hit switched the collider off, so a reused duck needs it back to be hit again.
    if (collider) collider->setEnabled(true);
    move = true;
}

void Duck::update() {
    if (!move) return;
    const float dt = world().time().deltaTime();
    engine::Vec3 p = transform().position();
    p.x += spawnRight ? -xSpeed * dt : xSpeed * dt;
    p.y += ySpeed * dt * static_cast<float>(n);
    transform().setPosition(p);
    // A duck from the right leaves past x1 and one from the left past x2. It goes straight off,
    // with no fall and no coin.
    if ((spawnRight && x1 && p.x < x1->position().x) || (!spawnRight && x2 && p.x > x2->position().x)) {
        gameObject().setActive(false);
        return;
    }
    if (!limitY) return;
    const float lane = limitY->position().y;
    // The direction is set, not flipped, so a duck that overshoots by more than one frame still
    // turns back instead of changing sign each frame. With the lane at 2 and yMovement 0.5 it
    // swings between about 1.5 and 2.5.
    if (p.y < lane - yMovement)
        n = 1;
    else if (p.y > lane + yMovement)
        n = -1;
}

void Duck::onTriggerEnter(engine::Collider2D& other) {
    // The flag stays set until the next activation, so one duck counts one hit even if two
    // tomatoes touch it together.
    if (!other.compareTag("Enemies") || isOnAnimation) return;
    engine::GameObject& tomato = other.gameObject();
    isOnAnimation = true;
    // The tomato is about to be switched off, so tweens registered on its object are ended first.
    engine::tween::kill(&tomato);
    engine::Random& random = world().random();
    GameControllerDuckShootPixel* c = gc.get();
    if (c && c->splashSound) {
        c->splashSound->setPitch(random.range(0.8f, 1.2f));
        c->splashSound->play();
    }
    if (c)
        if (engine::GameObject* splash = c->GetSplashEffect()) {
            splash->transform().setPosition(tomato.transform().position());
            splash->setActive(true);
        }
    tomato.setActive(false);
    if (c) c->getTomato();
    // With the collider off and movement stopped, the duck falls where it was hit and later
    // tomatoes pass it.
    if (collider) collider->setEnabled(false);
    move = false;
    if (engine::Transform* back = part(1)) back->gameObject().setActive(true);
    if (c && c->duckSound) {
        c->duckSound->setPitch(random.range(0.9f, 1.3f));
        if (c->duckClip) c->duckSound->playOneShot(c->duckClip);
    }
    startSequence(destroyDuck(), "destroyDuck");
}

// Plays the fall in three steps, each wait matching its tween: 0.2 s to turn the front edge-on,
// 0.2 s to turn the back into view and 0.5 s to tip and sink, 0.9 s in all. The coin is decided
// first, so it appears at once.
engine::Sequence Duck::destroyDuck() {
    engine::Random& random = world().random();
    if (pools && random.range(0, 6) <= 1) {
        if (engine::GameObject* coin = pools->GetObjPool(GameControllerDuckShootPixel::COIN_KEY)) {
            coin->transform().setPosition(transform().position());
            coin->setActive(true);
            if (AudioManager::instance) AudioManager::instance->PlayClip("plop", 1, 1);
        }
    }
    engine::Transform* front = part(0);
    engine::Transform* back = part(1);
    if (front) engine::tween::rotate(*front, {0, 90, 0}, 0.2f);
    co_await engine::wait(0.2f);

    GameControllerDuckShootPixel* c = gc.get();
    if (c && c->duckSound) {
        c->duckSound->setPitch(random.range(1.5f, 2.f));
        if (c->fallingDuck) c->duckSound->playOneShot(c->fallingDuck);
    }
    if (front) front->gameObject().setActive(false);
    if (back) {
        back->gameObject().setActive(true);
        // The target yaw equals the root's own, 180 from the right and 0 from the left, so the
        // back ends flat against the duck's facing.
        engine::tween::rotate(*back, spawnRight ? engine::Vec3{0, 180, 0} : engine::Vec3{0, 0, 0}, 0.2f);
    }
    co_await engine::wait(0.2f);

    if (back) {
        engine::tween::rotate(*back, {90, 180, 0}, 0.5f);
        // Sinks one unit below its current height; onEnable undoes this from the saved position.
        engine::tween::moveY(*back, back->position().y - 1.f, 0.5f);
    }
    co_await engine::wait(0.5f);

    if (front) front->setEulerAngles({0, 0, 0});
    // Switching off comes last, once the fall has been seen, and leaves the duck ready for another
    // activation.
    gameObject().setActive(false);
}

void registerDuck(engine::TypeRegistry& registry) {
    registry.add<Duck>("MgPetDuck::Duck")
        .field("xSpeed", &Duck::xSpeed)
        .field("ySpeed", &Duck::ySpeed)
        .field("spawnRight", &Duck::spawnRight)
        .field("x1", &Duck::x1)
        .field("x2", &Duck::x2)
        .field("y1", &Duck::y1)
        .field("y2", &Duck::y2)
        .field("limitY", &Duck::limitY)
        .field("yMovement", &Duck::yMovement)
        .field("n", &Duck::n)
        .field("move", &Duck::move)
        .field("gc", &Duck::gc)
        .field("isOnAnimation", &Duck::isOnAnimation)
        .field("collider", &Duck::collider)
        .field("originPosBackDuck", &Duck::originPosBackDuck)
        .field("pools", &Duck::pools);
}

}  // namespace MgPetDuck
