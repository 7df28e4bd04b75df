/*
 * Moves the dinosaur between two walls and plays out what happens when a meteorite strikes it.
 * update walks it while canMove and alive hold; the wall contacts close one direction through left
 * and right. A hit runs as a chain of sequences: HitStopTime freezes and squashes it, blinkDino
 * lets it lie and stand up, and Inmunidad keeps it unhurt for a while before CanGetDMG is set
 * again. The flags carry the state between these steps, so the order in which they are set
 * matters.
 */
#include "game/minigames/dino/dino.hpp"

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_field.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/minigames/dino/game_controller_pet_meteorite.hpp"
#include "game/minigames/dino/meteorite.hpp"

void Dino::start() {
    if (spineDino) {
        spineDino->gameObject().setActive(true);
        // Hits squash the body relative to this height, and blinkDino returns to it, so it must be
        // read before the first hit.
        restScaleY_ = spineDino->transform().localScale().y;
    }
    setAnimation(PetAnimations::idle);
    Col = gameObject().getComponent<engine::Collider2D>();
    startSequence(Inmunidad(), "Inmunidad");
    checkingDust = false;
}

void Dino::setAnimation(const char* animation) {
    if (!spineDino) return;
    spineDino->setAnimation(0, animation, true);
    // Compares the text rather than the pointer, since the registered operation passes a string of
    // its own.
    if (std::string_view(animation) == PetAnimations::walking) {
        spineDino->timeScale = 1.25f;
        startSequence(CheckDust(), "CheckDust");
    } else {
        spineDino->timeScale = 1.f;
    }
}

void Dino::update() {
    if (canMove && alive)
        moveDino();
    else
        moving = false;
}

void Dino::moveDino() {
    const float step = speed * world().time().deltaTime();
    engine::Transform& t = transform();
    if (goRight && right) {
        // Walking away from the left wall opens that side again, even before the exit contact is
        // reported.
        left = true;
        // The animation is set on the first step of a walk; setting it each frame would start it
        // over and over.
        if (!moving) {
            setAnimation(PetAnimations::walking);
            moving = true;
        }
        engine::Vec3 p = t.position();
        p.x += step;
        t.setPosition(p);
        t.setEulerAngles({0, 180, 0});
    } else if (!goRight && left) {
        right = true;
        if (!moving) {
            setAnimation(PetAnimations::walking);
            moving = true;
        }
        engine::Vec3 p = t.position();
        p.x -= step;
        t.setPosition(p);
        t.setEulerAngles({0, 0, 0});
        if (particleDust && !particleDust->isPlaying()) particleDust->play();
    }
    // Otherwise it walks into the wall it touches: nothing happens.
}

// Repeats dust and footstep sound every 0.3 s while the dinosaur may move and touches no wall.
// checkingDust admits one loop at a time: a second call returns at once while the first still
// runs.
engine::Sequence Dino::CheckDust() {
    if (checkingDust) co_return;
    checkingDust = true;
    while (canMove && left && right && checkingDust) {
        if (particleDust) {
            particleDust->stop();
            particleDust->play();
        }
        if (audioDino && FootSteepClip) audioDino->playOneShot(FootSteepClip);
        co_await engine::wait(0.3f);
    }
    checkingDust = false;
}

void Dino::onDisable() {
    // Leaving the scene during the freeze ends the sequence that would let time go again.
    if (frozeTime_) world().time().setTimeScale(1);
    frozeTime_ = false;
}

void Dino::onTriggerEnter(engine::Collider2D& other) {
    if (other.compareTag("Finish")) {
        canMove = false;
        moving = false;
        // The sign of the wall's x tells its side: a wall at -8 closes the left, one at 8 the
        // right. onTriggerExit uses the same test to open it again.
        if (other.transform().position().x < 0)
            left = false;
        else
            right = false;
        setAnimation(PetAnimations::idle);
    } else if (other.compareTag("Enemies") && CanGetDMG) {
        hit(other.gameObject());
    }
}

void Dino::onTriggerExit(engine::Collider2D& other) {
    if (!other.compareTag("Finish")) return;
    if (other.transform().position().x < 0)
        left = true;
    else
        right = true;
}

void Dino::hit(engine::GameObject& meteorite) {
    alive = false;
    CanGetDMG = false;
    canMove = false;
    stopAllSequences();
    // Stopping the sequences cuts CheckDust off before it clears this flag itself; left set, it
    // would keep the dust and footsteps from starting on later walks.
    checkingDust = false;
    startSequence(HitStopTime(&meteorite), "HitStopTime");
}

// Changes alpha alone, as setTint changes the colour alone, so blinking and the red hit tint do
// not overwrite each other.
void Dino::setOpacity(float a) {
    if (spineDino) spineDino->color.a = a;
}

void Dino::setTint(float r, float g, float b) {
    if (!spineDino) return;
    spineDino->color.r = r;
    spineDino->color.g = g;
    spineDino->color.b = b;
}

// The meteorite is taken by value as a Ref, so the reference lives in the sequence itself and can
// be checked when it runs.
engine::Sequence Dino::HitStopTime(engine::Ref<engine::GameObject> meteorite) {
    setTint(1, 0.25f, 0.25f);
    if (FeedbackRedSprite) FeedbackRedSprite->color = engine::Color(1, 0, 0, 0.1f);
    if (meteorite) {
        if (explosionParticles) playEffectAt(*explosionParticles, meteorite->transform().position());
        meteorite->setActive(false);
    }
    // The hit freeze: game time stops, only real time goes on.
    world().time().setTimeScale(0);
    frozeTime_ = true;
    co_await engine::waitRealtime(0.1f);

    world().time().setTimeScale(1);
    frozeTime_ = false;
    if (FeedbackRedSprite) FeedbackRedSprite->color = engine::Color(1, 0, 0, 0);
    if (gc && gc->explosion) {
        engine::AudioSource& boom = *gc->explosion;
        boom.setVolume(0.5f);
        if (HitSound) boom.playOneShot(HitSound);
        boom.play();
    }
    if (audioDino && !ClipsHurt.empty()) {
        // The upper bound is left out, so three clips give index 0, 1 or 2; an empty list is ruled
        // out above.
        const int k = world().random().range(0, static_cast<int>(ClipsHurt.size()));
        if (const engine::ClipPtr& cry = ClipsHurt[static_cast<std::size_t>(k)]) audioDino->playOneShot(cry);
    }
    setTint(1, 1, 1);
    // Squashes to 40 percent of the resting height: 0.5 becomes 0.2.
    if (spineDino) engine::tween::scaleY(spineDino->transform(), 0.4f * restScaleY_, 0.1f);
    co_await engine::wait(0.1f);

    // While it lies flat, its collider and the touch handler are off; blinkDino switches both on
    // again at its end.
    if (Col) Col->setEnabled(false);
    if (gc)
        if (auto* handler = gc->gameObject().getComponent<TouchHandler>()) handler->setEnabled(false);
    startSequence(blinkDino(), "blinkDino");
}

engine::Sequence Dino::blinkDino() {
    setAnimation(PetAnimations::flattened);
    if (hitParticles) hitParticles->play();
    // Eight blinks of 0.2 s take 1.6 s; with the two waits that follow, the dinosaur is down for
    // about 1.95 s.
    for (int i = 0; i < 8; ++i) {
        setOpacity(0.25f);
        co_await engine::wait(0.1f);
        setOpacity(1);
        co_await engine::wait(0.1f);
        if (audioDino && FaintSound) audioDino->playOneShot(FaintSound);
    }
    co_await engine::wait(0.25f);
    setAnimation(PetAnimations::idle);
    // It stands up again: without this the first hit would leave it squashed for good.
    if (spineDino) engine::tween::scaleY(spineDino->transform(), restScaleY_, 0.1f).setEase(engine::Ease::OutBack);
    co_await engine::wait(0.1f);

    // The collider can return before the immunity starts because CanGetDMG has been false since
    // the hit. canMove stays false, so the dinosaur stands until movement is switched on again.
    if (Col) Col->setEnabled(true);
    canMove = false;
    left = true;
    right = true;
    moving = false;
    alive = true;
    startSequence(Inmunidad(), "Inmunidad");
    if (gc)
        if (auto* handler = gc->gameObject().getComponent<TouchHandler>()) handler->setEnabled(true);
}

// Flickers eight times for 0.25 s each, so damage is possible again after 2 s. The last step of
// each round restores full opacity, which leaves the dinosaur visible at the end.
engine::Sequence Dino::Inmunidad() {
    CanGetDMG = false;
    for (int i = 0; i < 8; ++i) {
        if (audioDino && InmunidadSound) audioDino->playOneShot(InmunidadSound);
        setOpacity(0.1f);
        co_await engine::wait(0.05f);
        setOpacity(1);
        co_await engine::wait(0.2f);
    }
    CanGetDMG = true;
}

void registerDino(engine::TypeRegistry& registry) {
    registry.add<Dino>("Dino")
        .field("spineDino", &Dino::spineDino)
        .field("particleDust", &Dino::particleDust)
        .field("hitParticles", &Dino::hitParticles)
        .field("ClipsHurt", &Dino::ClipsHurt)
        .field("audioDino", &Dino::audioDino)
        .field("FootSteepClip", &Dino::FootSteepClip)
        .field("HitSound", &Dino::HitSound)
        .field("FaintSound", &Dino::FaintSound)
        .field("InmunidadSound", &Dino::InmunidadSound)
        .field("FeedbackRedSprite", &Dino::FeedbackRedSprite)
        .field("speed", &Dino::speed)
        .field("canMove", &Dino::canMove)
        .field("goRight", &Dino::goRight)
        .field("explosionParticles", &Dino::explosionParticles)
        .field("Col", &Dino::Col)
        .field("gc", &Dino::gc)
        .field("left", &Dino::left)
        .field("right", &Dino::right)
        .field("moving", &Dino::moving)
        .field("alive", &Dino::alive)
        .field("CanGetDMG", &Dino::CanGetDMG)
        .field("checkingDust", &Dino::checkingDust)
        .op("moveDino", &Dino::moveDino)
        .op("setAnimation", 1, [](Dino& d, const std::vector<engine::Json>& args, engine::ReferenceResolver*) {
            // A missing or non-text argument is ignored. The temporary string lives until the call
            // returns, which keeps the passed pointer valid throughout.
            if (!args.empty() && args[0].is_string()) d.setAnimation(args[0].get<std::string>().c_str());
            return engine::Json(nullptr);
        });
}
