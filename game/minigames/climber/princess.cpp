/*
 * Reacts to what touches the princess and plays out her fall. Contacts arrive in onTriggerEnter: a
 * coin is shrunk and then paid through the controller, while a chicken starts the GettingHit
 * sequence, which ends in the controller's ResetGame. IsHit blocks further chicken hits once a
 * fall has begun, and collecting_ blocks a second payment for a coin that is still shrinking. The
 * controller, camera follower, animation and particles may be absent; the steps that need them are
 * then skipped.
 */
#include "game/minigames/climber/princess.hpp"

#include <algorithm>
#include <string>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/climber/game_controller_princess_climber.hpp"
#include "game/motion/follow_camera.hpp"

namespace MgPrincessClimber {

namespace {
void play(const std::string& tag, float vol, float pitch) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, vol, pitch);
}
}  // namespace

void Princess::awake() {
    spine = gameObject().getComponent<engine::SkeletonAnimation>();
    controller = world().findObjectOfType<GameControllerPrincessClimber>();
    if (engine::Camera* cam = engine::Camera::main(world())) cameraFollow = cam->gameObject().getComponent<FollowCamera>();
}

void Princess::SetAnimation(const std::string& Anim, bool Loop) {
    if (spine) spine->setAnimation(0, Anim, Loop);
}

void Princess::SetCameraFollow(bool on) {
    if (FollowCamera* f = cameraFollow.get()) f->follow = on;
}

void Princess::MoveCamera(engine::Vec3 position) {
    if (FollowCamera* f = cameraFollow.get()) f->transform().setPosition(position);
}

void Princess::onTriggerEnter(engine::Collider2D& other) {
    engine::GameObject& g = other.gameObject();
    if (other.compareTag(TAG_COIN))
        CollectCoin(g);
    else if (other.compareTag(TAG_CHICKEN) && !IsHit)
        HitByChicken(g);
}

void Princess::CollectCoin(engine::GameObject& coin) {
    // Collected coins are inactive by now, so they drop out of the list here; without this a coin
    // object activated again later would be taken for one still shrinking and pay nothing.
    std::erase_if(collecting_, [](const auto& r) { return !r || !r->activeInHierarchy(); });
    if (std::any_of(collecting_.begin(), collecting_.end(), [&](const auto& r) { return r.get() == &coin; })) return;
    collecting_.emplace_back(&coin);
    engine::Transform& t = coin.transform();
    engine::tween::kill(&t);
    const engine::Ref<engine::GameObject> c = &coin;
    // Payment waits for the end of the 0.25 s shrink. The callback holds the coin by Ref and
    // checks it first, since the object may be gone by then.
    engine::tween::scale(t, 0.f, 0.25f).setEase(engine::Ease::InBack).onComplete(this, [this, c] {
        if (!c) return;
        if (engine::ParticleSystem* fx = particleGetCoin.get()) {
            fx->transform().setPosition(c->transform().position());
            fx->play();
        }
        if (controller) controller->GetCoin();
        play(KEY_COIN, 1, world().random().range(1.f, 2.f));
        play(POP, 1, 1);
        c->setActive(false);
    });
}

void Princess::HitByChicken(engine::GameObject& chicken) {
    engine::log::info("ENTROOO");
    if (engine::ParticleSystem* fx = particleHit.get()) {
        fx->transform().setPosition(chicken.transform().position());
        fx->play();
    }
    IsHit = true;
    // A block placement in progress and the tweens on her transform are stopped first, so that
    // neither works against the fall.
    if (controller) controller->stopAllSequences();
    engine::tween::kill(&transform());
    startSequence(GettingHit(), "GettingHit");
}

engine::Sequence Princess::GettingHit() {
    co_await engine::nextFrame();
    engine::Random& random = world().random();
    SetAnimation(GameControllerPrincessClimber::PrincessAnimations::HURT, false);
    play(CHICKEN, 0.75f, random.range(1.f, 1.5f));
    co_await engine::wait(0.1f);

    if (auto* d = world().service<engine::DeviceServices>()) d->vibrate(50);
    play(HIT, 1, 1);
    // The integer range leaves out its upper bound, so this plays hurt1, hurt2 or hurt3.
    play(HURT + std::to_string(random.range(1, 4)), 1, 1);
    world().time().setTimeScale(0);
    // The pause is counted in real time because game time stands still here.
    co_await engine::waitRealtime(0.2f);

    play(FALL, 1, 1);
    world().time().setTimeScale(1);
    // Following goes off before the throw so that the camera does not drop with her: from y 20 she
    // ends at y 8. The wait below matches the tween's 1 s, so the reset comes after the fall.
    SetCameraFollow(false);
    const engine::Vec3 p = transform().position();
    const float side = static_cast<float>(random.range(-2, 2));
    engine::tween::jump(transform(), {p.x + side, p.y - 12, p.z}, 5, 1, 1.f);
    co_await engine::wait(1.f);

    if (controller) controller->ResetGame();
}

void registerPrincess(engine::TypeRegistry& registry) {
    registry.add<Princess>("MgPrincessClimber::Princess")
        .field("IsHit", &Princess::IsHit)
        .field("cameraFollow", &Princess::cameraFollow)
        .field("particleGetCoin", &Princess::particleGetCoin)
        .field("particleHit", &Princess::particleHit)
        .field("spine", &Princess::spine)
        .field("controller", &Princess::controller)
        .op("SetAnimation", &Princess::SetAnimation);
}

}  // namespace MgPrincessClimber
