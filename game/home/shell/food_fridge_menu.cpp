/*
 * Activation sets isOpen and the first CloseUI clears it, so the sound, trigger and delayed hide
 * run once per opening.
 */
#include "game/home/shell/food_fridge_menu.hpp"

#include "engine/core/game_object.hpp"
#include "game/audio/audio_manager.hpp"

void FoodFridgeMenu::awake() {
    if (!anim) anim = gameObject().getComponent<engine::Animator>();
}

void FoodFridgeMenu::onEnable() { isOpen = true; }

void FoodFridgeMenu::CloseUI() {
    if (!isOpen) return;
    if (AudioManager::instance) AudioManager::instance->PlayClip("close-ui", 0.5f, 1.f);
    isOpen = false;
    if (anim) anim->setTrigger(TRIGGER);
    // Hiding waits because deactivating the object at once would cut off the closing animation.
    invoke("Close", 0.3f, [this] { gameObject().setActive(false); });
}

namespace game {
void registerFoodFridgeMenu(engine::TypeRegistry& registry) {
    registry.add<FoodFridgeMenu>("FoodFridgeMenu")
        .field("anim", &FoodFridgeMenu::anim)
        .field("isOpen", &FoodFridgeMenu::isOpen)
        .op("CloseUI", &FoodFridgeMenu::CloseUI);
}
}  // namespace game
