#include "game/home/shell/ui_canvas_manager.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/shell/outside_services.hpp"

engine::Ref<UICanvasManager> UICanvasManager::Instance;

namespace {
void playUi(const char* tag) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, 0.5f, 1.f);
}
void show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}
}  // namespace

void UICanvasManager::awake() {
    // The panels switch the global dispatcher off; it must be there before the first one opens.
    TouchHandlerExtended::Init();
    Instance = this;
    isOnMenu = false;
    auto& settings = world().settings();
    // A negative balance can only come from a damaged store; it reads as empty.
    currentCoins = std::max(0, settings.getInt(KEY_COINS, START_COINS));
    // Written back at once, so the minigames (which read it with default 0) find it.
    settings.setInt(KEY_COINS, currentCoins);
    ShowCoins();
}

bool UICanvasManager::TryBuy(int cost) {
    if (cost < 0) {
        // A price below zero would hand out coins; that is a data mistake, not a purchase.
        engine::log::warning("TryBuy: refused a negative price ", cost);
        return false;
    }
    if (currentCoins < cost) return false;
    currentCoins -= cost;
    ShowCoins();
    world().settings().setInt(KEY_COINS, currentCoins);
    return true;
}

void UICanvasManager::OpenFridge() { OpenPanel(FridgeUI, "FridgeUI"); }
void UICanvasManager::OpenShopFood() { OpenPanel(ShopFood, "ShopFood"); }
void UICanvasManager::OpenShopAccessory() { OpenPanel(ShopAccessory, "ShopAccessory"); }
void UICanvasManager::OpenShopPotions() { OpenPanel(ShopPotions, "ShopPotions"); }
void UICanvasManager::OpenGeneralShop() { OpenPanel(GeneralShop, "GeneralShop"); }

void UICanvasManager::OpenPanel(const engine::Ref<engine::GameObject>& panel, const char* what) {
    if (!panel) {
        // Without the panel the menu would hold the world's touches with nothing to close.
        engine::log::warning("UICanvasManager: no panel ", what, " in the scene");
        return;
    }
    cancelInvoke("Close");
    isOnMenu = true;
    SetWorldTouches(false);
    playUi("open-ui");
    CloseAll();
    panel->setActive(true);
    CurrentMenu = panel->getComponent<engine::Animator>();
    everOpened_ = true;
}

void UICanvasManager::OpenSelectGame() {
    if (isOnMenu) return;
    if (!SelectGame) {
        engine::log::warning("UICanvasManager: no panel SelectGame in the scene");
        return;
    }
    cancelInvoke("Close");
    invoke("CloseExtras", 0.5f, [this] { CloseExtras(); });
    isOnMenu = true;
    playUi("open-ui");
    show(MainUI, false);
    CloseAll();
    SelectGame->setActive(true);
    CurrentMenu = SelectGame->getComponent<engine::Animator>();
    everOpened_ = true;
}

void UICanvasManager::CloseActualMenu() {
    if (!everOpened_) return;
    // A selection closed within its first 0.5 s must not have its extras hidden afterwards.
    cancelInvoke("CloseExtras");
    ShowExtras();
    SetWorldTouches(true);
    playUi("close-ui");
    if (CurrentMenu) CurrentMenu->setTrigger(TRIGGER);
    if (MainUI && !MainUI->activeSelf()) MainUI->setActive(true);
    invoke("Close", 0.5f, [this] { Close(); });
}

void UICanvasManager::LoadMiniGame(std::string Name) {
    // The curtain would cover the screen and then find nothing to load.
    if (!world().scenes().hasScene(Name)) {
        engine::log::warning("LoadMiniGame: the game has no scene \"", Name, "\"");
        return;
    }
    engine::Component* curtain = nullptr;
    if (engine::GameObject* g = world().find("GameLoadingScreen")) {
        for (const auto& c : g->components()) {
            const engine::TypeInfo* t = engine::TypeRegistry::global().of(*c);
            if (t && t->name == "GameLoadingScreen") {
                curtain = c.get();
                break;
            }
        }
    }
    if (!curtain) {
        engine::log::info("LoadMiniGame ", Name, ": no loading curtain in the scene");
        return;
    }
    // The icon grid tells the analytics which game starts; this way in must too, or its visit
    // would be recorded under the game started before (or not at all).
    std::string game = Name;
    for (std::string_view suffix : {"Landscape", "Portrait"})
        if (game.size() > suffix.size() && game.ends_with(suffix)) game.resize(game.size() - suffix.size());
    outside_services::setPlayingGame(world(), game, world().time().time());
    try {
        engine::TypeRegistry::global().call(*curtain, "doTransitionToMg", {engine::Json(Name)});
    } catch (const std::exception& e) {
        engine::log::error("LoadMiniGame ", Name, ": ", e.what());
    }
}

void UICanvasManager::Close() {
    CloseAll();
    isOnMenu = false;
}

void UICanvasManager::CloseAll() {
    for (const auto* panel : {&FridgeUI, &ShopFood, &ShopAccessory, &SelectGame, &ShopPotions, &GeneralShop})
        show(*panel, false);
}

void UICanvasManager::CloseExtras() {
    for (const auto& g : ObjsToHide) show(g, false);
}

void UICanvasManager::ShowExtras() {
    for (const auto& g : ObjsToHide) show(g, true);
}

void UICanvasManager::ShowCoins() {
    if (textCounterCoins) textCounterCoins->setText(std::to_string(currentCoins));
}

void UICanvasManager::SetWorldTouches(bool on) {
    if (TouchHandlerExtended::instance) TouchHandlerExtended::instance->active = on;
}

namespace game {
void registerUICanvasManager(engine::TypeRegistry& registry) {
    using M = UICanvasManager;
    registry.add<M>("UICanvasManager")
        .field("FridgeUI", &M::FridgeUI)
        .field("ShopFood", &M::ShopFood)
        .field("ShopAccessory", &M::ShopAccessory)
        .field("ShopPotions", &M::ShopPotions)
        .field("SelectGame", &M::SelectGame)
        .field("MainUI", &M::MainUI)
        .field("GeneralShop", &M::GeneralShop)
        .field("textCounterCoins", &M::textCounterCoins)
        .field("ObjsToHide", &M::ObjsToHide)
        .field("currentCoins", &M::currentCoins)
        .field("CurrentMenu", &M::CurrentMenu)
        .field("isOnMenu", &M::isOnMenu)
        .staticField("Instance", &M::Instance)
        .op("TryBuy", &M::TryBuy)
        .op("OpenFridge", &M::OpenFridge)
        .op("OpenShopFood", &M::OpenShopFood)
        .op("OpenShopAccessory", &M::OpenShopAccessory)
        .op("OpenShopPotions", &M::OpenShopPotions)
        .op("OpenGeneralShop", &M::OpenGeneralShop)
        .op("OpenSelectGame", &M::OpenSelectGame)
        .op("CloseActualMenu", &M::CloseActualMenu)
        .op("LoadMiniGame", &M::LoadMiniGame);
}
}  // namespace game
