#pragma once
// A small home for the bedroom and accessory shop tests: a sound manager that knows their tags
// (the sleep and awake loops on dedicated sources, a background track), a device that records
// vibrations, the pet with its three accessories, and the bedroom room (screen, night veil,
// "zzz" particles).
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/device_services.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_types.hpp"
#include "game/home/bedroom/game_controller_pet_bethroom.hpp"
#include "game/home/shell/game_screen.hpp"
#include "../pet/pet_test_support.hpp"
#include "support/engine_fixture.hpp"

namespace bedroom_test {

class RecordingDevice : public engine::DeviceServices {
public:
    std::vector<int> vibrations;

protected:
    void doVibrate(int ms) override { vibrations.push_back(ms); }
    std::string doSystemLanguage() override { return "en"; }
    bool doOpenUrl(const std::string&) override { return false; }
    engine::HttpResponse doHttpGet(const std::string&, int) override { return {}; }
    bool doIsPackageInstalled(const std::string&) override { return false; }
};

struct Bedroom {
    engine::GameObject* room = nullptr;
    GameScreen* screen = nullptr;
    GameControllerPetBethroom* controller = nullptr;
    engine::SpriteRenderer* night = nullptr;
    engine::ParticleSystem* zzz = nullptr;
};

class HomeFixture : public testing_support::EngineFixture {
public:
    HomeFixture() {
        game::registerGameTypes();
        auto d = std::make_shared<RecordingDevice>();
        device = d.get();
        world().setService<engine::DeviceServices>(d);
        makeSounds();
        frames(1);
    }

    /// The pet with glasses, ribbon and hat (hidden), woken with the stored needs.
    pet_test::PetParts makePet(float loseValue = 0.05f) {
        p = pet_test::makePet(world(), loseValue, [this](pet_test::PetParts& parts) {
            engine::Transform& body = parts.skeleton->transform();
            const char* names[3] = {"Glasses", "Ribbon", "Hat"};
            for (int i = 0; i < 3; ++i) {
                engine::GameObject* a = world().createObject(names[i], &body);
                a->setActive(false);
                parts.pet->accessories[static_cast<std::size_t>(i)] = a;
            }
        });
        return p;
    }

    /// The bedroom, created inactive and woken when shown, as the home's carousel does.
    Bedroom makeBedroom(bool isTest = false) {
        Bedroom b;
        b.room = world().createObject("RoomBedroom");
        b.room->setActive(false);
        b.screen = b.room->addComponent<GameScreen>();
        b.controller = b.room->addComponent<GameControllerPetBethroom>();
        b.night = world().createObject("Night", &b.room->transform())->addComponent<engine::SpriteRenderer>();
        b.night->color = engine::Color(0.f, 0.f, 0.f, 1.f);  // whatever the scene gave, it starts clear
        b.zzz = world().createObject("Zzz", &b.room->transform())->addComponent<engine::ParticleSystem>();
        b.zzz->playOnAwake = false;
        b.zzz->looping = true;
        b.zzz->rate = 10.f;
        b.zzz->sprite = "";
        b.controller->spriteNigth = b.night;
        b.controller->particleSleeping = b.zzz;
        b.controller->isTest = isTest;
        b.room->setActive(true);
        return b;
    }

    /// Frames for `seconds` of game time (frames are 1/60 s).
    void run(float seconds) { frames(static_cast<int>(seconds * 60.f + 0.5f)); }
    int played(const std::string& tag) { return world().counters().get("sound:" + tag); }
    const std::string& anim() { return p.skeleton->currentAnimation(); }

    RecordingDevice* device = nullptr;
    AudioManager* sounds = nullptr;
    engine::AudioSource* music = nullptr;
    pet_test::PetParts p;

private:
    void makeSounds() {
        sounds = pet_test::makeSounds(world());
        engine::GameObject* g = &sounds->gameObject();
        music = world().createObject("Background", &g->transform())->addComponent<engine::AudioSource>();
        music->setVolume(0.6f);
        sounds->backgroundSound = music;
        for (const char* tag : {"switch-on", "switch-off", "sleep", "awake", "wow1", "wow2", "place", "remove", "buy",
                                "unlock", "error"}) {
            AudioManager::Audio a;
            a.tag = tag;
            a.clip = pet_test::flatClip(tag);
            if (std::string(tag) == "sleep" || std::string(tag) == "awake")
                a.audioSource = world().createObject(tag, &g->transform())->addComponent<engine::AudioSource>();
            sounds->audios.push_back(a);
        }
    }
};

}  // namespace bedroom_test
