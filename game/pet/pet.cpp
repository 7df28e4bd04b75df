/*
 * Keeps the pet's needs in static values, lowers health and happiness with time and turns the
 * needs into a looping mood animation. Waking loads needs and accessories from the settings store;
 * each update then runs the decay first and picks the mood from the result. Mood changes pass
 * through one flag that a forced animation can close. Saving is separate: neither the decay nor
 * the update writes to the store.
 */
#include "game/pet/pet.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"

// All needs are zero until a pet's Load fills them. Load runs for each pet that wakes, so it
// replaces values that SetPrefs has not yet stored.
float Pet::food = 0;
float Pet::health = 0;
float Pet::happines = 0;
float Pet::energy = 0;
float Pet::dirty = 0;
float Pet::x = 0;

// The key comes from the enum name, not from the field: happines is stored under "happiness-pet".
// Changing an enum name would orphan the values already saved.
std::string Pet::KeyOf(Status s) { return engine::enumName(s) + "-pet"; }

void Pet::awake() { Load(); }

void Pet::Load() {
    // Opened before ReturnActualState below, which would otherwise return without choosing a mood.
    canChangeAnim = true;
    HasDirty = false;
    x = LoseValueX;
    setupSequence_ = startSequence(FirstFrameSetup(), "FirstFrameSetup");

    auto& s = world().settings();
    // Taken as stored: out-of-range values are brought back by the decay, not here.
    food = s.getFloat(KeyOf(Status::food), 100.f);
    health = s.getFloat(KeyOf(Status::health), 100.f);
    happines = s.getFloat(KeyOf(Status::happiness), 100.f);
    energy = s.getFloat(KeyOf(Status::energy), 100.f);
    dirty = s.getFloat(KeyOf(Status::dirty), 100.f);

    glasses = s.getInt(KEY_GLASSES, 0) == 1;
    ribbon = s.getInt(KEY_RIBBON, 0) == 1;
    hat = s.getInt(KEY_HAT, 0) == 1;
    // The order must match the accessories array: 0 glasses, 1 ribbon, 2 hat. An unset reference
    // is skipped.
    const bool worn[3] = {glasses, ribbon, hat};
    for (int i = 0; i < 3; ++i)
        if (auto* a = accessories[static_cast<std::size_t>(i)].get()) a->setActive(worn[i]);

    // A pet stored with dirty at 10 or less starts its mud right here, before ConnectWashElements
    // runs in the next frame.
    ReturnActualState();
}

engine::Sequence Pet::FirstFrameSetup() {
    // The wash elements wake in the same frame; connect once they all exist.
    co_await engine::nextFrame();
    ConnectWashElements();
}

void Pet::update() {
    Decay(world().time().deltaTime());
    ReturnActualState();
}

// Only health and happiness fall here. With LoseValueX at 0.05, 20 seconds cost 1 point of health
// and 2 of happiness; at dirty 10 or less health loses 2 as well.
void Pet::Decay(float dt) {
    const float L = LoseValueX;
    if (health > 0) {
        const float m = dirty <= 10.f ? 2.f : 1.f;
        health = std::clamp(health - dt * L * m, 0.f, 100.f);
    }
    if (happines > 0) happines = std::clamp(happines - 2.f * L * dt, 0.f, 100.f);
}

// The first need at 10 or less wins, in the order of the tests: dirty 8 with food 5 plays the
// dirty animation, not the hungry one.
void Pet::ReturnActualState() {
    // A held animation also delays the start of the mud, since that sits below this return.
    if (!canChangeAnim) return;
    const char* mood = Animations::IDLE;
    if (dirty <= 10.f) {
        // The update comes here every frame while the pet is dirty, so the flag keeps the mud from
        // being started again.
        if (!HasDirty) {
            HasDirty = true;
            ++mudSpawnStarts;
            StartMudSpawning();
        }
        mood = Animations::DIRTY;
    } else if (food <= 10.f) {
        mood = Animations::HUNGRY;
    } else if (health <= 10.f || happines <= 10.f) {
        mood = Animations::SAD;
    } else if (energy <= 10.f) {
        mood = Animations::TIRED;
    }
    SetLoopAnim(mood);
}

void Pet::SetLoopAnim(std::string Anim) {
    // Lets the update ask for the same mood each frame without restarting the loop.
    if (Anim == currentAnimation) return;
    currentAnimation = Anim;
    if (auto* s = skeletonAnimationPet.get()) s->setAnimation(0, Anim, true);
}

void Pet::SetForceLoopAnim(std::string Anim, bool canChange) {
    // With canChange false the mood stays locked out until canChangeAnim is set true again.
    canChangeAnim = canChange;
    currentAnimation = Anim;
    if (auto* s = skeletonAnimationPet.get()) s->setAnimation(0, Anim, true);
}

void Pet::SetPrefs() {
    // A static method has no component world to ask, so the current world is used.
    auto& s = engine::world().settings();
    s.setFloat(KeyOf(Status::food), food);
    s.setFloat(KeyOf(Status::health), health);
    s.setFloat(KeyOf(Status::happiness), happines);
    s.setFloat(KeyOf(Status::energy), energy);
    s.setFloat(KeyOf(Status::dirty), dirty);
}

void Pet::SaveAccesories() {
    auto& s = world().settings();
    const char* keys[3] = {KEY_GLASSES, KEY_RIBBON, KEY_HAT};
    for (int i = 0; i < 3; ++i) {
        auto* a = accessories[static_cast<std::size_t>(i)].get();
        // Saves what is visible on the body, not the glasses, ribbon and hat flags; an unset
        // reference is stored as 0.
        s.setInt(keys[i], a && a->activeSelf() ? 1 : 0);
    }
}

namespace game {
void registerPet(engine::TypeRegistry& registry) {
    registry.add<Pet>("Pet")
        .field("LoseValueX", &Pet::LoseValueX)
        .field("skeletonAnimationPet", &Pet::skeletonAnimationPet)
        .field("accessories", &Pet::accessories)
        .field("glasses", &Pet::glasses)
        .field("ribbon", &Pet::ribbon)
        .field("hat", &Pet::hat)
        .field("canChangeAnim", &Pet::canChangeAnim)
        .field("HasDirty", &Pet::HasDirty)
        .field("currentAnimation", &Pet::currentAnimation)
        .field("mudSpawnStarts", &Pet::mudSpawnStarts)
        .staticField("food", &Pet::food)
        .staticField("health", &Pet::health)
        .staticField("happines", &Pet::happines)
        .staticField("energy", &Pet::energy)
        .staticField("dirty", &Pet::dirty)
        .staticField("x", &Pet::x)
        .op("SaveAccesories", &Pet::SaveAccesories)
        .op("ReturnActualState", &Pet::ReturnActualState)
        .op("SetLoopAnim", &Pet::SetLoopAnim)
        .op("SetForceLoopAnim", &Pet::SetForceLoopAnim)
        .op("SetPrefs", 0, [](Pet&, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
            Pet::SetPrefs();
            return nullptr;
        });
}
}  // namespace game
