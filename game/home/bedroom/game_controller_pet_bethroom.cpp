/*
 * Keeps the dark state in isOn and brings the rest of the room in line with it. TurnLigth flips
 * the flag, then updates veil, lamp, pet, sounds and the energy sequence; turnOffLigth, called
 * through the GameScreen event, does a shorter wake-up that leaves the sequence alone.
 * GettingEnergy is a coroutine with no end of its own, so it runs until stopped from outside.
 * Other code reaches the pet through SetAnimation, which respects the dark state.
 */
#include "game/home/bedroom/game_controller_pet_bethroom.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/component_tweens.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

namespace {
AudioManager* sounds() { return AudioManager::instance.get(); }
}  // namespace

void GameControllerPetBethroom::awake() {
    TouchHandlerExtended::Init();
    // Must precede showLight, which reads isOn to choose the switch picture and the glow.
    isOn = false;
    // White with no alpha: the veil is dark by itself; a black tint would hide its stars.
    if (auto* night = spriteNigth.get()) night->color = engine::Color(1.f, 1.f, 1.f, 0.f);
    showLight(0.f);
    screen = gameObject().getComponent<GameScreen>();
    if (GameScreen* s = screen.get()) {
        s->OnDesactiveScreen.addListener(bind(&GameControllerPetBethroom::turnOffLigth));
    } else {
        engine::log::warning("GameControllerPetBethroom: no GameScreen on ", gameObject().name(),
                             "; leaving the room will not wake the pet");
    }
    if (isTest) {
        // Only these two keys are cleared; the stored ownership of the glasses stays.
        auto& s = world().settings();
        s.setInt("Hat", 0);
        s.setInt("Ribbon", 0);
    }
}

Pet* GameControllerPetBethroom::pet() {
    if (!spinePet) spinePet = world().findObjectOfType<Pet>();
    return spinePet.get();
}

void GameControllerPetBethroom::TurnLigth() {
    // Leaves before anything changes, so a press under an open panel has no effect. With no
    // UICanvasManager the switch still works.
    if (UICanvasManager* menu = UICanvasManager::Instance.get(); menu && menu->isOnMenu) return;
    // Flipped first because showLight and the branches below all read the new value.
    isOn = !isOn;
    fadeNight(isOn ? NIGHT_ALPHA : 0.f, 0.5f);
    showLight(0.5f);
    if (AudioManager* a = sounds()) a->PlayClip(isOn ? "switch-on" : "switch-off", 1.f, 1.f);

    Pet* p = pet();
    if (isOn) {
        if (p) {
            p->StopAllWatingAnims();
            p->SetForceLoopAnim(Pet::Animations::SLEEP, false);
        }
    } else if (p) {
        p->SetForceLoopAnim(Pet::Animations::IDLE, true);
    }

    // Stopped on both paths: turnOffLigth can leave the sequence running, and a second one beside
    // it would raise the energy twice per frame.
    stopSequence(gettingEnergy);
    if (isOn) {
        gettingEnergy = startSequence(GettingEnergy(), "GettingEnergy");
        if (auto* z = particleSleeping.get()) z->play();
        if (AudioManager* a = sounds()) {
            a->PlayFadeAudio("sleep", 1.f, 0.5f, true);
            a->FadeBackground(0.15f, 0.5f);
        }
    } else {
        if (AudioManager* a = sounds()) {
            a->StopAudioFade("sleep", 0.25f);
            a->FadeBackground(0.6f, 0.25f);
        }
        wakeSounds();
    }
}

void GameControllerPetBethroom::turnOffLigth() {
    // Leaving a lit room changes nothing, so the pet's current animation is not interrupted.
    if (!isOn) return;
    fadeNight(0.f, 0.25f);
    isOn = false;
    showLight(0.25f);
    if (Pet* p = pet()) p->SetAnimationReturn(Pet::Animations::IDLE);
    if (AudioManager* a = sounds()) {
        a->StopAudioFade("sleep", 0.25f);
        a->FadeBackground(0.6f, 0.25f);
    }
    wakeSounds();
    // The energy sequence goes on until the room is hidden at the end of its slide.
}

void GameControllerPetBethroom::SetAnimation(std::string Anim) {
    // A reaction asked for in the dark is dropped, not kept for when the pet wakes.
    if (isOn) return;
    if (Pet* p = pet()) p->SetAnimationReturn(std::move(Anim));
}

engine::Sequence GameControllerPetBethroom::GettingEnergy() {
    while (true) {
        // Scaled by the frame time, so the gain per second does not depend on the frame rate. The
        // clamp holds the result within 0 to 100: 99.9 plus 0.3 gives 100, and the loop keeps
        // running there.
        Pet::energy = std::clamp(Pet::energy + Pet::x * 4.f * world().time().deltaTime(), 0.f, 100.f);
        // Hands control back until the next frame; without it the loop would never return.
        co_await engine::nextFrame();
    }
}

// Without a veil nothing fades, but the rest of the room still switches.
void GameControllerPetBethroom::fadeNight(float alpha, float time) {
    engine::SpriteRenderer* night = spriteNigth.get();
    if (!night) return;
    // A quick second press must not be undone by the end of the first fade.
    engine::tween::kill(night);
    engine::tween::fade(*night, alpha, time);
}

void GameControllerPetBethroom::showLight(float time) {
    // isOn means dark, so true selects the light-off picture and, below, a glow alpha of 0.
    if (auto* s = switchSprite.get()) s->sprite = isOn ? spriteLightOff : spriteLightOn;
    if (auto* glow = lampLight.get()) {
        engine::tween::kill(glow);
        // awake passes 0 to set the glow at once; the switch passes 0.5 and leaving the room 0.25,
        // which fade it.
        if (time <= 0.f) {
            glow->color.a = isOn ? 0.f : 1.f;
        } else {
            engine::tween::fade(*glow, isOn ? 0.f : 1.f, time);
        }
    }
}

void GameControllerPetBethroom::wakeSounds() {
    // The waking yawn is only ever faded out here, half of the times.
    if (world().random().range(0, 2) == 0)
        if (AudioManager* a = sounds()) a->StopAudioFade("awake", 0.25f);
    if (auto* z = particleSleeping.get()) {
        // Stopping ends new particles, and clearing removes those still in the air, so none float
        // over an awake pet.
        z->stop();
        z->clear();
    }
}

namespace game {
// gettingEnergy is exposed as a bool telling whether the sequence runs, with no setter, so it can
// be read but not changed through the registry.
void registerGameControllerPetBethroom(engine::TypeRegistry& registry) {
    registry.add<GameControllerPetBethroom>("GameControllerPetBethroom")
        .field("spriteNigth", &GameControllerPetBethroom::spriteNigth)
        .field("spinePet", &GameControllerPetBethroom::spinePet)
        .field("particleSleeping", &GameControllerPetBethroom::particleSleeping)
        .field("isTest", &GameControllerPetBethroom::isTest)
        .field("switchSprite", &GameControllerPetBethroom::switchSprite)
        .field("spriteLightOn", &GameControllerPetBethroom::spriteLightOn)
        .field("spriteLightOff", &GameControllerPetBethroom::spriteLightOff)
        .field("lampLight", &GameControllerPetBethroom::lampLight)
        .field("isOn", &GameControllerPetBethroom::isOn)
        .property<bool>("gettingEnergy",
                        [](const GameControllerPetBethroom& c) { return c.isSequenceRunning(c.gettingEnergy); },
                        nullptr)
        .field("screen", &GameControllerPetBethroom::screen)
        .op("TurnLigth", &GameControllerPetBethroom::TurnLigth)
        .op("turnOffLigth", &GameControllerPetBethroom::turnOffLigth)
        .op("SetAnimation", &GameControllerPetBethroom::SetAnimation);
}
}  // namespace game
