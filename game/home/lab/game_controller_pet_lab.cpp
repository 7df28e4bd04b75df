/*
 * Records the first visit, finds the pool and the carousel, and turns a used potion into changes
 * of the pet's needs. awake has to read the first-visit key before it marks it, and then publishes
 * the lab through instance. UsePotion starts the pet's reaction and fills the needs in the same
 * call, without waiting for the animation.
 */
#include "game/home/lab/game_controller_pet_lab.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/lab/menu_slide.hpp"
#include "game/home/pet/pet.hpp"

engine::Ref<GameControllerPetLab> GameControllerPetLab::instance;

void GameControllerPetLab::awake() {
    pool = gameObject().getComponent<ObjectPooling>();
    engine::SettingsStore& s = world().settings();
    // Emptying the store has to come before the key is read, so that with isTest each creation
    // counts as a first visit.
    if (isTest) s.deleteAll();
    // Read before the line below writes 1; in the other order isFirstTime would never be true.
    isFirstTime = s.getInt(KEY_FIRST_TIME, 0) == 0;
    s.setInt(KEY_FIRST_TIME, 1);
    TouchHandlerExtended::Init();
    instance = this;
    menu = gameObject().getComponentInChildren<MenuSlide>(true);
    // A carousel among the lab's own children is preferred, and the whole world is searched only
    // when there is none.
    if (!menu) menu = world().findObjectOfType<MenuSlide>(true);
}

void GameControllerPetLab::onDestroy() {
    // Leaves the reference alone when another lab has already taken it over.
    if (instance.get() == this) instance = nullptr;
}

Pet* GameControllerPetLab::thePet() {
    if (!pet) pet = care::findPet();
    return pet.get();
}

void GameControllerPetLab::UsePotion(PotionsMenu::PotionType type, engine::Ref<engine::ParticleSystem> particleOnUse) {
    // The needs are static members of Pet, so they are filled below even when no pet is found to
    // play the reaction.
    if (Pet* p = thePet()) p->SurpingAnim(type, particleOnUse);
    switch (type) {
        case PotionsMenu::PotionType::health: Pet::health = 100; break;
        case PotionsMenu::PotionType::energy: Pet::energy = 100; break;
        case PotionsMenu::PotionType::max:
            Pet::health = 100;
            Pet::happines = 100;
            Pet::energy = 100;
            break;
    }
}

void registerGameControllerPetLab(engine::TypeRegistry& r) {
    r.add<GameControllerPetLab>("GameControllerPetLab")
        .field("isTest", &GameControllerPetLab::isTest)
        .field("pet", &GameControllerPetLab::pet)
        .field("MouthPosition", &GameControllerPetLab::MouthPosition)
        .property<int>("OnupdatePotions",
                       [](const GameControllerPetLab& l) { return static_cast<int>(l.OnupdatePotions.size()); }, nullptr)
        .field("pool", &GameControllerPetLab::pool)
        .field("isFirstTime", &GameControllerPetLab::isFirstTime)
        .field("menu", &GameControllerPetLab::menu)
        .staticField("instance", &GameControllerPetLab::instance)
        .op("UsePotion", &GameControllerPetLab::UsePotion);
}
