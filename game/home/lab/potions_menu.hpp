#pragma once
// A potion stand of the lab's carousel: its title, how many potions of its kind are in stock and,
// while there are any, one potion the player can pick up; an empty stock shows the stand's own
// empty picture. A drunk potion takes one off the stock and the stand hands out the next.
#include "engine/anim/particle_system.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/text.hpp"

class GameControllerPetLab;

class PotionsMenu : public engine::Behaviour {
public:
    /// The kinds of potion; a member's name is the settings key of its stock, the pool tag of its
    /// potions, the stand's title and the first part of its sound ("health-use").
    enum class PotionType { health = 0, energy = 1, max = 2 };

    // Scene data
    PotionType type = PotionType::health;
    /// The stock a new installation is given: added by each stand that becomes active while the
    /// lab is on its first creation of the installation.
    int InitialAmount = 0;
    /// The effect shown on the pet when the potion works.
    engine::Ref<engine::ParticleSystem> particleOnUse;

    // Run-time state (looked up when the stand first becomes active, unless the scene sets them)
    /// The stock, on child 0.
    engine::Ref<engine::TextDisplay> textCounter;
    /// The title, on child 1.
    engine::Ref<engine::TextDisplay> textName;
    /// The stand's own picture (its first sprite renderer), shown only while the stock is empty.
    engine::Ref<engine::SpriteRenderer> sprite;
    int currentAmount = 0;
    bool HasInit = false;

    void onEnable() override;

    /// Re-reads the stock and shows it; hands out a potion if the stand has none and there is
    /// stock, else shows the empty picture.
    void GetPotion();
    /// A potion from this stand was let go: it works on the pet, the stock drops by one (stored)
    /// and the next potion comes out.
    void UsedObject();

private:
    GameControllerPetLab* lab() const;
    void ShowAmount();
};

ENGINE_ENUM_NAMES(PotionsMenu::PotionType, {"health", PotionsMenu::PotionType::health},
                  {"energy", PotionsMenu::PotionType::energy}, {"max", PotionsMenu::PotionType::max});

void registerPotionsMenu(engine::TypeRegistry& registry);
