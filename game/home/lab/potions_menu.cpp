/*
 * Keeps a potion on the stand while the stored stock lasts. The first onEnable prepares the texts,
 * the starting gift and the subscription to the lab's stock changes; each activation then runs
 * GetPotion, which asks the lab's pool for a potion. That potion calls UsedObject when it is let
 * go, which lowers the stored stock and runs GetPotion again. The store holds the true count;
 * currentAmount is the copy shown.
 */
#include "game/home/lab/potions_menu.hpp"

#include <algorithm>
#include <string>

#include "engine/base/math.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/lab/game_controller_pet_lab.hpp"
#include "game/home/lab/potion.hpp"

GameControllerPetLab* PotionsMenu::lab() const {
    // The lab above this stand comes first; the shared instance serves a stand placed outside one.
    if (auto* l = gameObject().getComponentInParent<GameControllerPetLab>()) return l;
    return GameControllerPetLab::instance.get();
}

void PotionsMenu::ShowAmount() {
    if (engine::TextDisplay* t = textCounter.get()) t->setText(std::to_string(currentAmount));
}

void PotionsMenu::onEnable() {
    if (!HasInit) {
        GameControllerPetLab* l = lab();
        const std::string key = engine::enumName(type);
        // The starting stock is a gift on top of what is there: potions bought in the shop before
        // the lab was first visited are kept.
        if (l && l->isFirstTime) care::writeStock(key, engine::saturatingAdd(care::readStock(key), InitialAmount));
        // HasInit keeps this to one subscription; a second would run GetPotion twice for each
        // purchase.
        if (l) l->OnupdatePotions += bind(&PotionsMenu::GetPotion);
        if (!sprite) sprite = gameObject().getComponent<engine::SpriteRenderer>();
        // Gives null when the child is absent, so a stand may have fewer than two texts.
        auto childText = [this](int i) -> engine::TextDisplay* {
            return transform().childCount() > i ? transform().child(i)->gameObject().getComponent<engine::TextDisplay>()
                                                : nullptr;
        };
        if (!textCounter) textCounter = childText(0);
        if (!textName) textName = childText(1);
        currentAmount = care::readStock(key, InitialAmount);
        ShowAmount();
        if (engine::TextDisplay* t = textName.get()) t->setText(care::titleCase(key));
        HasInit = true;
    }
    GetPotion();
}

void PotionsMenu::GetPotion() {
    currentAmount = care::readStock(engine::enumName(type));
    ShowAmount();
    // Children 0 and 1 are the two texts; a third child is the potion waiting here.
    if (transform().childCount() > 2) return;
    if (currentAmount <= 0) {
        if (sprite) sprite->setEnabled(true);
        return;
    }
    if (sprite) sprite->setEnabled(false);
    GameControllerPetLab* l = lab();
    ObjectPooling* pool = l ? l->pool.get() : nullptr;
    engine::GameObject* potion = pool ? pool->GetObjPool(engine::enumName(type)) : nullptr;
    if (!potion) return;
    // Bound at each hand-out, so the potion reports to this stand whatever callback it held
    // before.
    if (Potion* p = potion->getComponent<Potion>()) p->onUsePotion = bind(&PotionsMenu::UsedObject);
    potion->setActive(true);
    engine::Transform& t = potion->transform();
    // Parented first, because the position and scale below are relative to the stand and centre
    // the potion on it.
    t.setParent(&transform(), false);
    t.setLocalPosition({0, 0, 0});
    t.setLocalScale({1, 1, 1});
}

void PotionsMenu::UsedObject() {
    if (GameControllerPetLab* l = GameControllerPetLab::instance.get()) l->UsePotion(type, particleOnUse);
    // With 3 left this gives 2; at 0 it stays 0 instead of going negative.
    currentAmount = std::clamp(currentAmount - 1, 0, 999);
    ShowAmount();
    // Must come before GetPotion, which reads the store and would otherwise bring back the old
    // count.
    care::writeStock(engine::enumName(type), currentAmount);
    GetPotion();
}

void registerPotionsMenu(engine::TypeRegistry& r) {
    r.add<PotionsMenu>("PotionsMenu")
        .field("type", &PotionsMenu::type)
        .field("InitialAmount", &PotionsMenu::InitialAmount)
        .field("particleOnUse", &PotionsMenu::particleOnUse)
        .field("textCounter", &PotionsMenu::textCounter)
        .field("textName", &PotionsMenu::textName)
        .field("sprite", &PotionsMenu::sprite)
        .field("currentAmount", &PotionsMenu::currentAmount)
        .field("HasInit", &PotionsMenu::HasInit)
        .op("GetPotion", &PotionsMenu::GetPotion)
        .op("UsedObject", &PotionsMenu::UsedObject);
}
