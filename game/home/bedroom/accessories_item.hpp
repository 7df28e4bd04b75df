#pragma once
// One accessory of the accessory shop (glasses, hat, ribbon), on its button. Locked, it shows
// its price with a coin and is bought with coins; owned (bought or free), each press puts it on
// the pet or takes it off. Ownership is stored under the type's name ("Glasses"), what is worn
// by the pet ("GLASS-PET" and friends).
#include <array>
#include <string>

#include "engine/anim/particle_system.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/home/pet/pet.hpp"

class GameControllerPetBethroom;

class AccessoriesItem : public engine::Behaviour {
public:
    /// Member names are the ownership keys.
    enum class AccessoryType { Glasses = 0, Hat = 1, Ribbon = 2 };

    // Scene data
    AccessoryType type = AccessoryType::Glasses;
    /// Price in coins.
    int cost = 0;
    /// Shows the price (may be none).
    engine::Ref<engine::TextDisplay> textCost;
    /// The button's picture.
    engine::Ref<engine::UiImage> imgBtn;
    /// [0] the button's look while locked, [1] while owned.
    std::array<std::string, 2> BtnsType;
    /// The accessory on the pet's body; the pet's matching slot when not set.
    engine::Ref<engine::GameObject> Accessory;
    /// Played when the accessory is put on (may be none).
    engine::Ref<engine::ParticleSystem> particleOnChangeClothes;
    /// Owned without buying.
    bool IsFree = false;
    /// The coin beside the price; the image on child 0 of imgBtn when not set.
    engine::Ref<engine::UiImage> spriteCoin;
    /// Shown while the pet wears the accessory (may be none).
    engine::Ref<engine::GameObject> wornMark;

    // Run-time state
    bool HasUnlocked = false;
    /// The bedroom controller, found in the scene (its room may be off screen).
    engine::Ref<GameControllerPetBethroom> controllerBeth;
    /// The pet, found in the scene.
    engine::Ref<Pet> pet;

    void onEnable() override;

    /// Buys the accessory, or puts it on / takes it off once it is owned; bound to the button.
    void BuyItem();
    /// Shows the price and coin while locked, the owned look once owned, the worn mark while worn.
    void UpdateUI();

    /// The settings key of the ownership ("Glasses", "Hat", "Ribbon").
    [[nodiscard]] std::string key() const;
    /// Index of this accessory in Pet::accessories (0 glasses, 1 ribbon, 2 hat).
    [[nodiscard]] int petSlot() const;

private:
    void Wear();
    void Buy();
    engine::Transform* child0();
    /// particleOnChangeClothes, or a sparkle made beside the pet when the scene gave none.
    engine::ParticleSystem* changeClothesEffect(engine::GameObject& acc);

    bool ownEffect_ = false;
};

ENGINE_ENUM_NAMES(AccessoriesItem::AccessoryType, {"Glasses", AccessoriesItem::AccessoryType::Glasses},
                  {"Hat", AccessoriesItem::AccessoryType::Hat}, {"Ribbon", AccessoriesItem::AccessoryType::Ribbon});

namespace game {
void registerAccessoriesItem(engine::TypeRegistry& registry);
}
