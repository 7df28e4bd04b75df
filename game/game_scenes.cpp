#include "game/game_scenes.hpp"

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/world.hpp"
#include "game/pet/pet.hpp"

namespace game {
namespace {

/// Start-up: hands over to the home (the intro comes later).
class StartupLoader : public engine::Behaviour {
public:
    void start() override { world().scenes().loadScene(1); }
};

bool buildStartup(engine::World& w, engine::Scene&, std::string&) {
    w.createObject("Startup")->addComponent<StartupLoader>();
    return true;
}

bool buildHome(engine::World& w, engine::Scene&, std::string&) {
    engine::GameObject* petObject = w.createObject("Pet");
    petObject->setTag(Pet::PET_TAG);
    engine::GameObject* body = w.createObject("Body", &petObject->transform());
    auto* skeleton = body->addComponent<engine::SkeletonAnimation>();
    skeleton->rig = "pet";
    const char* names[3] = {"Glasses", "Ribbon", "Hat"};
    std::array<engine::Ref<engine::GameObject>, 3> accessories;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* a = w.createObject(names[i], &body->transform());
        a->setActive(false);
        accessories[static_cast<std::size_t>(i)] = a;
    }
    auto* pet = petObject->addComponent<Pet>();
    pet->skeletonAnimationPet = skeleton;
    pet->accessories = accessories;
    return true;
}

}  // namespace

void registerGameScenes(engine::SceneManager& scenes) {
    scenes.setSceneList({"Startup", "Home", "MgPetWhackLandscape", "MgPetDuckLandscape", "MgDinoLandscape",
                         "MgPetPickLandscape", "MgTntLandscape", "MgPrincessClimberPortrait",
                         "MgPrincessLumberJackLandscape"});
    scenes.registerScene("Startup", buildStartup);
    scenes.registerScene("Home", buildHome);
}

}  // namespace game
