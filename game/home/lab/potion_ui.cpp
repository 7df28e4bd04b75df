/*
 * Sells potions of one type for coins and keeps the counter in step with the store. onEnable reads
 * the stock; TryBuy has the wallet take the price, raises the stored stock, then tells the lab,
 * whose listening stands read that store again.
 */
#include "game/home/lab/potion_ui.hpp"

#include "engine/base/math.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/lab/game_controller_pet_lab.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

void PotionUI::ShowAmount() {
    if (engine::TextDisplay* t = textCounter.get()) t->setText(care::countText(currentAmount));
}

void PotionUI::onEnable() {
    // A counter set by the scene wins; child 0 is looked at only when there is none.
    if (!textCounter && transform().childCount() > 0)
        textCounter = transform().child(0)->gameObject().getComponent<engine::TextDisplay>();
    if (engine::TextDisplay* t = textCost.get()) t->setText(care::twoDigits(cost));
    currentAmount = care::readStock(engine::enumName(type));
    ShowAmount();
}

void PotionUI::TryBuy() {
    UICanvasManager* wallet = UICanvasManager::Instance.get();
    // With no wallet the purchase is refused just as when the coins fall short, and the stock
    // stays untouched.
    if (!wallet || !wallet->TryBuy(cost)) {
        if (btnBuy) care::shakeRefused(*btnBuy);
        care::vibrate(20);
        care::playClip("error", 1.f);
        return;
    }
    care::vibrate(30);
    care::playClip("buy", 1.f);
    care::celebrateBuy(transform(), btnBuy.get());

    // From the store, not only the copy read on opening, so nothing bought elsewhere is lost.
    currentAmount = engine::saturatingAdd(care::readStock(engine::enumName(type)), 1);
    // Stored before the lab is told: PotionsMenu::GetPotion reads the store, so a later write
    // would leave an empty stand empty.
    care::writeStock(engine::enumName(type), currentAmount);
    ShowAmount();
    GameControllerPetLab* lab = GameControllerPetLab::instance.get();
    if (lab && !lab->OnupdatePotions.empty()) lab->OnupdatePotions.invoke();
}

void registerPotionUI(engine::TypeRegistry& r) {
    r.add<PotionUI>("PotionUI")
        .field("type", &PotionUI::type)
        .field("cost", &PotionUI::cost)
        .field("textCost", &PotionUI::textCost)
        .field("btnBuy", &PotionUI::btnBuy)
        .field("textCounter", &PotionUI::textCounter)
        .field("currentAmount", &PotionUI::currentAmount)
        .op("TryBuy", &PotionUI::TryBuy);
}
