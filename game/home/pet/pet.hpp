#pragma once
// The pet: its five needs (shared by the whole game), their decay, the mood animation, its
// short reactions (a one-off animation, eating, drinking) and its side of the bathroom wash
// (growing mud when dirty, cheering when a kind of wash element is gone).
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/home/bathroom/wash_element.hpp"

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

    // ---- reactions
    // Scene data
    /// Crumbs played when the pet bites food.
    engine::Ref<engine::ParticleSystem> particleEat;
    /// Splashes played when the pet starts drinking.
    engine::Ref<engine::ParticleSystem> particleSlop;
    // Run-time state: the sequence of each kind of reaction that runs now, if any
    engine::SequenceHandle changingAnim;
    engine::SequenceHandle corutineEating;
    engine::SequenceHandle SurpingCorutine;

    // ---- bathroom
    /// Told when the last water drop is towelled off; nothing in the game sets it.
    using FinishWashCallback = engine::Callback<>;
    // Scene data
    /// Two opposite corners of the rectangle mud is placed in.
    engine::Ref<engine::Transform> vertexA;
    engine::Ref<engine::Transform> vertexB;
    /// Parent of new mud patches.
    engine::Ref<engine::Transform> ParentObjs;
    /// [0] played when the mud is gone, [1] when the soap is gone.
    std::vector<engine::Ref<engine::ParticleSystem>> particleOnComplete;
    // Run-time state
    FinishWashCallback finishWashCallback;
    /// Mud patches placed by the running mud spawning.
    int mudPlaced = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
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

    // ---- reactions
    /// Plays `Anim` once (with its sound, for twice its length), then the mood again; restarts
    /// a one-off started by an earlier call.
    void SetAnimationReturn(std::string Anim);
    /// The one-off reaction itself; the bathroom starts it directly when a wash step is done.
    engine::Sequence SetAnim(std::string anim);
    /// Starts (or restarts) the eating reaction: hungry, a bite with crumbs, chewing; 1.9 s.
    void EatingAnim();
    /// Starts (or restarts) the drinking reaction of a potion ("health", "energy" or "max"):
    /// slurp, gulps, the potion's own effect and a cheer; 2.65 s.
    void SurpingAnim(std::string type, engine::Ref<engine::ParticleSystem> particleOnUse);
    /// The same with the potion's enum (its member names are the potion names).
    template <typename PotionType, typename = std::enable_if_t<std::is_enum_v<PotionType>>>
    void SurpingAnim(PotionType type, engine::Ref<engine::ParticleSystem> particleOnUse) {
        SurpingAnim(engine::enumName(type), std::move(particleOnUse));
    }
    /// Stops the one-off, eating and drinking reactions (leaves canChangeAnim as they left it).
    void StopAllWatingAnims();

    // ---- bathroom
    /// Told by every wash element when it is deactivated: cheers when the last of a kind is gone,
    /// and makes the pet clean (saved) when the last soap is rinsed off.
    void onRemoveWashElement(WashElement::WashType type);

protected:
    /// First-frame set-up: connects the pet to the bathroom's wash elements.
    engine::Sequence FirstFrameSetup();
    /// Gives every pooled wash element this pet's onRemoveWashElement.
    void ConnectWashElements();
    /// Starts growing mud on the pet (once per pet, from the mood selection).
    void StartMudSpawning();

private:
    void Load();
    void Decay(float dt);
    engine::Sequence EatingAnimation();
    engine::Sequence SurpinggAnimation(engine::Ref<engine::ParticleSystem> particleUse, std::string type);
    engine::Sequence MudSpawning();
    engine::SequenceHandle setupSequence_;
    engine::SequenceHandle mudSequence_;
    /// Between onEnable and onDisable; a scene being torn down disables the pet before its
    /// wash elements while every object still reads as active.
    bool enabledNow_ = false;
};

ENGINE_ENUM_NAMES(Pet::Status, {"food", Pet::Status::food}, {"health", Pet::Status::health},
                  {"happiness", Pet::Status::happiness}, {"energy", Pet::Status::energy},
                  {"dirty", Pet::Status::dirty}, {"idle", Pet::Status::idle});

namespace game {
void registerPet(engine::TypeRegistry& registry);
/// The eye constraint and the pet's look target.
void registerPetParts(engine::TypeRegistry& registry);
}
