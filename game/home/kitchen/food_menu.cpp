/*
 * Keeps one pooled portion on the stand while the stored stock of its kind lasts. Enabling the
 * stand, the kitchen's refresh event and a throw all end in Getfood, which reads the stored count
 * again before it decides whether to hand a portion out. The stored count is what counts, and
 * currentAmount is only the copy on display, so stock written elsewhere shows up at the next
 * refresh.
 */
#include "game/home/kitchen/food_menu.hpp"

#include <algorithm>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/kitchen/food.hpp"
#include "game/home/pet/pet.hpp"

GameControllerPetFood* FoodMenu::kitchen() const {
    if (auto* k = gameObject().getComponentInParent<GameControllerPetFood>()) return k;
    return GameControllerPetFood::instance.get();
}

void FoodMenu::ShowAmount() {
    if (engine::TextDisplay* t = textCounter.get()) t->setText(std::to_string(currentAmount));
}

void FoodMenu::onEnable() {
    if (!HasInit) {
        if (!sprite) sprite = gameObject().getComponent<engine::SpriteRenderer>();
        if (!textCounter && transform().childCount() > 0)
            textCounter = transform().child(0)->gameObject().getComponent<engine::TextDisplay>();
        currentAmount = care::readStock(engine::enumName(type));
        ShowAmount();
        // HasInit is set only once a kitchen has been found, so a stand enabled before that tries
        // the lookup and the subscription again at its next enabling, and one that succeeded does
        // not subscribe twice.
        if (GameControllerPetFood* k = kitchen()) {
            k->OnupdateFoods += bind(&FoodMenu::Getfood);
            HasInit = true;
        }
    }
    Getfood();
}

void FoodMenu::Getfood() {
    currentAmount = care::readStock(engine::enumName(type));
    ShowAmount();
    // Child 0 is the counter; a second child is the portion waiting here.
    if (transform().childCount() > 1) return;
    if (currentAmount <= 0) {
        if (sprite) sprite->setEnabled(true);
        return;
    }
    if (sprite) sprite->setEnabled(false);
    GameControllerPetFood* k = kitchen();
    ObjectPooling* pool = k ? k->pool.get() : nullptr;
    engine::GameObject* portion = pool ? pool->GetObjPool(engine::enumName(type)) : nullptr;
    if (!portion) return;
    if (Food* f = portion->getComponent<Food>()) f->onUseObj = bind(&FoodMenu::UsedObject);
    portion->setActive(true);
    engine::Transform& t = portion->transform();
    t.setParent(&transform(), false);
    t.setLocalPosition({0, 0, 0});
    t.setLocalScale({1, 1, 1});
}

void FoodMenu::UsedObject() {
    if (GameControllerPetFood* k = kitchen()) k->Eat();
    currentAmount = std::clamp(currentAmount - 1, 0, 999);
    ShowAmount();
    // The new count must be stored before Getfood runs, because Getfood reads it back: a throw at
    // 3 stores 2, and without the write the counter would return to 3.
    care::writeStock(engine::enumName(type), currentAmount);
    Getfood();
}

void registerFoodMenu(engine::TypeRegistry& r) {
    r.add<FoodMenu>("FoodMenu")
        .field("type", &FoodMenu::type)
        .field("textCounter", &FoodMenu::textCounter)
        .field("sprite", &FoodMenu::sprite)
        .field("currentAmount", &FoodMenu::currentAmount)
        .field("HasInit", &FoodMenu::HasInit)
        .op("Getfood", &FoodMenu::Getfood)
        .op("UsedObject", &FoodMenu::UsedObject);
}
