#pragma once
// A pet with a skeleton (lengths of the pet rig's animations, no drawing), its accessories and
// reaction particles, and a sound manager that knows every tag the pet and the bathroom play.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/home/pet/pet.hpp"

namespace pet_test {

inline engine::ClipPtr flatClip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples.assign(2205, 0.1f);
    return c;
}

/// A sound manager with a short clip for every tag; "jet" and "clean" on dedicated loop sources.
inline AudioManager* makeSounds(engine::World& w) {
    engine::GameObject* g = w.createObject("AudioManager");
    g->addComponent<engine::AudioSource>();
    auto* m = g->addComponent<AudioManager>();
    std::vector<std::string> tags = {"happy", "surprised", "idle", "eating", "bite", "slurp", "drink", "plop",
                                     "health-use", "energy-use", "max-use", "happy0", "happy1", "complete",
                                     "drag", "drop", "sponge", "waterdrops", "cleanMud", "cleanSoap",
                                     "cleanWater", "jet", "clean"};
    for (int i = 1; i <= 8; ++i) tags.push_back("bubble" + std::to_string(i));
    for (const std::string& t : tags) {
        AudioManager::Audio a;
        a.tag = t;
        a.clip = flatClip(t);
        if (t == "jet" || t == "clean") {
            engine::GameObject* s = w.createObject(t, &g->transform());
            a.audioSource = s->addComponent<engine::AudioSource>();
        }
        m->audios.push_back(a);
    }
    return m;
}

/// Lengths of the pet rig's animations, as data/rigs/pet.json gives them.
inline void setPetLengths(engine::SkeletonAnimation& s) {
    const std::pair<const char*, float> lengths[] = {{"idle", 3},   {"dirty", 3},    {"hungry", 2.4f},
                                                     {"sad", 3.6f}, {"tired", 4},    {"sleep", 4},
                                                     {"happy", 1.2f}, {"eating", 1}, {"surprised", 0.9f}};
    for (const auto& [n, l] : lengths) s.setAnimationLength(n, l);
}

struct PetParts {
    Pet* pet = nullptr;
    engine::SkeletonAnimation* skeleton = nullptr;
    engine::ParticleSystem* eat = nullptr;
    engine::ParticleSystem* slop = nullptr;
};

/// The pet, woken with its scene data in place as the loader does it; `wire` adds more first.
inline PetParts makePet(engine::World& w, float loseValue = 0.f,
                        const std::function<void(PetParts&)>& wire = nullptr) {
    PetParts p;
    engine::GameObject* g = w.createObject("Pet");
    g->setActive(false);
    g->setTag(Pet::PET_TAG);
    engine::GameObject* body = w.createObject("Body", &g->transform());
    p.skeleton = body->addComponent<engine::SkeletonAnimation>();
    setPetLengths(*p.skeleton);
    auto particle = [&](const char* name) {
        auto* ps = w.createObject(name, &body->transform())->addComponent<engine::ParticleSystem>();
        ps->playOnAwake = false;
        ps->sprite = "";
        return ps;
    };
    p.eat = particle("Crumbs");
    p.slop = particle("Splash");
    p.pet = g->addComponent<Pet>();
    p.pet->LoseValueX = loseValue;
    p.pet->skeletonAnimationPet = p.skeleton;
    p.pet->particleEat = p.eat;
    p.pet->particleSlop = p.slop;
    if (wire) wire(p);
    g->setActive(true);
    return p;
}

inline void storeNeeds(engine::World& w, float food, float health, float happy, float energy, float dirty) {
    auto& s = w.settings();
    s.setFloat("food-pet", food);
    s.setFloat("health-pet", health);
    s.setFloat("happiness-pet", happy);
    s.setFloat("energy-pet", energy);
    s.setFloat("dirty-pet", dirty);
}

}  // namespace pet_test
