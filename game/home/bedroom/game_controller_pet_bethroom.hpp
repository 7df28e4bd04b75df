#pragma once
// The bedroom: a light switch that darkens the room and puts the pet to sleep. While the room
// is dark the pet holds its "sleep" animation, "zzz" particles and a looping sleep sound play,
// the music is turned down and the pet's energy rises every frame. Switching the light on, or
// leaving the room through the carousel, wakes the pet.
#include <string>

#include "engine/anim/particle_system.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/home/shell/game_screen.hpp"
#include "game/home/pet/pet.hpp"

class GameControllerPetBethroom : public engine::Behaviour {
public:
    /// Darkness of the room while the light is off (the overlay's alpha).
    static constexpr float NIGHT_ALPHA = 0.75f;

    // Scene data
    /// The night veil over the room; only its alpha changes (its colour stays white, so the
    /// stars drawn in it keep their colours).
    engine::Ref<engine::SpriteRenderer> spriteNigth;
    /// The pet; found in the scene when the room is not told which.
    engine::Ref<Pet> spinePet;
    /// The "zzz" over the sleeping pet.
    engine::Ref<engine::ParticleSystem> particleSleeping;
    /// Locks the hat and the ribbon of the accessory shop again when the room is created.
    bool isTest = false;
    /// The switch picture, swapped between the two sprites below (may be none).
    engine::Ref<engine::SpriteRenderer> switchSprite;
    std::string spriteLightOn = "bedroom/switch_on";
    std::string spriteLightOff = "bedroom/switch_off";
    /// The lamp's glow, faded out with the light (may be none).
    engine::Ref<engine::SpriteRenderer> lampLight;

    // Run-time state
    /// True while the room is dark (night on, light off).
    bool isOn = false;
    /// The energy sequence, running while the room is dark.
    engine::SequenceHandle gettingEnergy;
    /// The room's screen component (on the same object).
    engine::Ref<GameScreen> screen;

    void awake() override;

    /// Toggles the light (ignored while a home panel is open); bound to the switch.
    void TurnLigth();
    /// Wakes the pet when the room slides off screen (a one-off "idle", then its mood).
    void turnOffLigth();
    /// Plays a one-off reaction on the pet, unless it sleeps in the dark room.
    void SetAnimation(std::string Anim);

    /// The pet this room puts to sleep (spinePet, or the first pet of the scene), or nullptr.
    Pet* pet();

private:
    engine::Sequence GettingEnergy();
    void fadeNight(float alpha, float time);
    void showLight(float time);
    void wakeSounds();
};

namespace game {
void registerGameControllerPetBethroom(engine::TypeRegistry& registry);
}
