#pragma once
// A bathroom wash tool (sponge, shower, towel) that a finger drags over the pet. While held it
// lifts above the pet, plays its looping sound and particles, and raises the pet's health as it
// moves; the sponge leaves soap and the shower water where they pass over the pet. Let go, it
// slides back to its rest place.
#include "engine/anim/particle_system.hpp"
#include "engine/base/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/interaction/drag_game_object.hpp"

class WashItem : public DragGameObject {
public:
    enum class ItemType { Sponge = 0, Towel = 1, Shower = 2 };

    /// The tag of the pet's body, the surface elements are placed on.
    static constexpr const char* PONYTAG = "NPC";
    /// The finger moves at least this far (world units) between two placements.
    static constexpr float DISTANCE_TO_SPAWN = 0.15f;
    /// Two placements (or bounces) are at least this many game seconds apart.
    static constexpr float TIME_TO_SPAWN = 0.1f;

    // Shared by every tool for the whole run.
    /// The last mud patch has vanished: the shower may leave water.
    static bool mudComplete;
    /// While true the sponge leaves no soap (nothing sets it).
    static bool soapComplete;
    /// While true the shower leaves no water (nothing sets it).
    static bool waterComplete;
    /// Tools can be picked up; a held tool is dropped while false.
    static bool canDrag;

    // Scene data
    ItemType itemType = ItemType::Sponge;
    /// Parent of the tool while it is held.
    engine::Ref<engine::Transform> moveParent;
    /// The working point (sponge face, shower head) where elements appear.
    engine::Ref<engine::Transform> spawnOrigin;
    /// The part of the pet that new soap and water are attached to.
    engine::Ref<engine::Transform> ParentSpine;
    /// Plays while the tool is held; may be none.
    engine::Ref<engine::ParticleSystem> particleSystemHold;

    // Run-time state
    /// The tool's parent when it was created; it returns there when let go.
    engine::Ref<engine::Transform> startParent;
    /// Finger position at the last placement attempt on the pet.
    engine::Vec2 prevPos{0, 0};
    /// Game time of the last placement or bounce.
    float timeElpse = 0;

    WashItem() = default;
    WashItem(const WashItem& o) = default;

    void awake() override;
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchMoved(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;

private:
    /// Whether this tool does its job now (sponge: soap left to make; shower: mud gone).
    [[nodiscard]] bool working() const;
    void PlaySpawnSound(float spongeMax);
    void Release();
    /// The pet part new elements go on: ParentSpine, or the pet's body found in the scene.
    engine::Transform* spine();
};

ENGINE_ENUM_NAMES(WashItem::ItemType, {"Sponge", WashItem::ItemType::Sponge}, {"Towel", WashItem::ItemType::Towel},
                  {"Shower", WashItem::ItemType::Shower});

void registerWashItem(engine::TypeRegistry& registry);
