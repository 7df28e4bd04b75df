#pragma once
// The lab room's controller: marks the first visit of an installation (its stands then write
// their starting stock), holds the pool of potions, the pet and where its mouth is, and applies
// a potion: the pet drinks and the needs the potion restores are full at once (not saved here).
#include "engine/anim/particle_system.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/home/lab/potions_menu.hpp"

class MenuSlide;
class ObjectPooling;
class Pet;

class GameControllerPetLab : public engine::Behaviour {
public:
    /// A stand's refresh, as OnupdatePotions holds it.
    using updatePotions = engine::Callback<>;

    struct GameAudios {
        static constexpr const char* TOUCH = "touch";
        static constexpr const char* THROW = "throw";
        static constexpr const char* DRINKING = "drink";
        static constexpr const char* SLURPING = "slurp";
        static constexpr const char* PLOP = "plop";
    };
    struct Animations {
        static constexpr const char* Hungry = "hungry";
        static constexpr const char* IDLE = "idle";
        static constexpr const char* EATING = "eating";
        static constexpr const char* SURPRISED = "surprised";
    };
    /// Settings key: 0 (or missing) until the lab has been created once, then 1.
    static constexpr const char* KEY_FIRST_TIME = "GameControllerPetLab";

    /// The lab of the current home scene (empty once it is destroyed).
    static engine::Ref<GameControllerPetLab> instance;

    // Scene data
    /// When true, creating the lab empties the whole settings store (a fresh start every run).
    bool isTest = false;
    /// The pet that drinks (found by its tag "NPC" when the scene leaves it unset).
    engine::Ref<Pet> pet;
    /// Where thrown potions land.
    engine::Ref<engine::Transform> MouthPosition;

    // Run-time state
    /// The stands' refresh operations.
    engine::EventList<> OnupdatePotions;
    /// The pool on the lab's own object: the potions, tagged by PotionType name.
    engine::Ref<ObjectPooling> pool;
    /// This is the first lab creation of the installation.
    bool isFirstTime = false;
    /// The lab's carousel, found when the lab is created.
    engine::Ref<MenuSlide> menu;

    void awake() override;
    void onDestroy() override;

    /// The potion works: the pet drinks (with the potion's effect) and health, energy or (max)
    /// health, happiness and energy become 100.
    void UsePotion(PotionsMenu::PotionType type, engine::Ref<engine::ParticleSystem> particleOnUse);
    /// The pet (the scene's, or the one found by its tag on first use); null when there is none.
    Pet* thePet();
};

void registerGameControllerPetLab(engine::TypeRegistry& registry);
