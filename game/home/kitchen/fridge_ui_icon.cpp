/*
 * Turns coins into stored food stock, one portion per press, and lets the kitchen's stands know.
 * Enabling the button fills in the price and the count. A press asks the wallet first, and only an
 * accepted purchase goes on to the stock, the text and the refresh event.
 */
#include "game/home/kitchen/fridge_ui_icon.hpp"

#include "engine/base/math.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

void FridgeUIICon::ShowAmount() {
    if (engine::TextDisplay* t = textCounter.get()) t->setText(care::countText(currentAmount));
}

void FridgeUIICon::onEnable() {
    if (!textCounter && transform().childCount() > 0)
        textCounter = transform().child(0)->gameObject().getComponent<engine::TextDisplay>();
    if (engine::TextDisplay* t = textCost.get()) t->setText(care::twoDigits(cost));
    currentAmount = care::readStock(engine::enumName(type));
    ShowAmount();
}

void FridgeUIICon::tryBuy() {
    UICanvasManager* wallet = UICanvasManager::Instance.get();
    // A missing wallet counts as a refusal, so no portion is given without payment.
    if (!wallet || !wallet->TryBuy(cost)) {
        if (btnBuy) care::shakeRefused(*btnBuy);
        care::vibrate(40);
        care::playClip("error", 1.f);
        return;
    }
    care::vibrate(35);
    care::playClip("buy", 1.f);
    care::celebrateBuy(transform(), btnBuy.get());

    // From the store, not only the copy read on opening, so nothing bought elsewhere is lost.
    currentAmount = engine::saturatingAdd(care::readStock(engine::enumName(type)), 1);
    // Stored before the refresh below, because the stands' Getfood reads the stock back: with 0 in
    // store, one purchase writes 1, and the empty stand then finds 1 and asks the pool for a
    // portion.
    care::writeStock(engine::enumName(type), currentAmount);
    ShowAmount();
    GameControllerPetFood* kitchen = GameControllerPetFood::instance.get();
    if (kitchen && !kitchen->OnupdateFoods.empty()) kitchen->OnupdateFoods.invoke();
}

void registerFridgeUIICon(engine::TypeRegistry& r) {
    r.add<FridgeUIICon>("FridgeUIICon")
        .field("type", &FridgeUIICon::type)
        .field("cost", &FridgeUIICon::cost)
        .field("textCost", &FridgeUIICon::textCost)
        .field("btnBuy", &FridgeUIICon::btnBuy)
        .field("textCounter", &FridgeUIICon::textCounter)
        .field("currentAmount", &FridgeUIICon::currentAmount)
        .op("tryBuy", &FridgeUIICon::tryBuy);
}
