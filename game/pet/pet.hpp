#pragma once
// The pet: its five needs (shared by the whole game), their decay, and the mood animation.
#include <array>
#include <string>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class Pet : public engine::Behaviour {
public:
    /// The needs; member names form the settings keys ("food-pet", ...). idle is no need.
    enum class Status { food = 0, health = 1, happiness = 2, energy = 3, dirty = 4, idle = 5 };

    /// Animation names of the pet's skeleton.
    struct Animations {
        static constexpr const char* IDLE = "idle";
        static constexpr const char* DIRTY = "dirty";
        static constexpr const char* HUNGRY = "hungry";
        static constexpr const char* SAD = "sad";
        static constexpr const char* TIRED = "tired";
        static constexpr const char* HAPPY = "happy";
        static constexpr const char* EAT = "eating";
        static constexpr const char* SURPRISED = "surprised";
        static constexpr const char* SLEEP = "sleep";
    };

    static constexpr const char* PET_TAG = "NPC";
    static constexpr const char* KEY_GLASSES = "GLASS-PET";
    static constexpr const char* KEY_RIBBON = "RIBBON-PET";
    static constexpr const char* KEY_HAT = "HAT-PET";

    // The needs, 0..100, one set for the whole program (dirty 100 = clean).
    static float food;
    static float health;
    static float happines;
    static float energy;
    static float dirty;
    /// The last created pet's LoseValueX: the rate unit of washing and sleeping.
    static float x;

    // Scene data
    float LoseValueX = 0.05f;
    engine::Ref<engine::SkeletonAnimation> skeletonAnimationPet;
    /// Worn on the body: 0 glasses, 1 ribbon, 2 hat.
    std::array<engine::Ref<engine::GameObject>, 3> accessories;

    // Run-time state
    bool glasses = false;
    bool ribbon = false;
    bool hat = false;
    bool canChangeAnim = true;
    bool HasDirty = false;
    std::string currentAnimation;
    /// How many times mud spawning was started (once per pet life).
    int mudSpawnStarts = 0;

    void awake() override;
    void update() override;

    /// Writes the five needs to the settings store.
    static void SetPrefs();
    /// Writes which accessories are shown now.
    void SaveAccesories();
    /// Chooses the mood from the needs and plays it (unless a reaction holds the animation).
    void ReturnActualState();
    /// Plays `Anim` looping unless it already plays.
    void SetLoopAnim(std::string Anim);
    /// Plays `Anim` looping, restarting it, and sets whether the mood may replace it.
    void SetForceLoopAnim(std::string Anim, bool canChange);

    /// The settings key of a need ("food-pet", ...).
    static std::string KeyOf(Status s);

protected:
    /// First-frame set-up: connects the pet to the bathroom's wash elements.
    engine::Sequence FirstFrameSetup();
    /// Hook: the bathroom connects its wash elements here.
    virtual void ConnectWashElements() {}
    /// Hook: the bathroom starts growing mud on the pet here.
    virtual void StartMudSpawning() {}

private:
    void Load();
    void Decay(float dt);
    engine::SequenceHandle setupSequence_;
};

ENGINE_ENUM_NAMES(Pet::Status, {"food", Pet::Status::food}, {"health", Pet::Status::health},
                  {"happiness", Pet::Status::happiness}, {"energy", Pet::Status::energy},
                  {"dirty", Pet::Status::dirty}, {"idle", Pet::Status::idle});

namespace game {
void registerPet(engine::TypeRegistry& registry);
}
