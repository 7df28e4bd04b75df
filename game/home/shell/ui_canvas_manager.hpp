#pragma once
// The home's menu canvas: the coin wallet (the only place in the home that spends coins), the
// coin counter, one menu panel open at a time with its closing animation, and the way into the
// minigames through the loading curtain. While a shop or the fridge is open the world ignores
// touches (the global touch dispatcher is switched off).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/text.hpp"

class UICanvasManager : public engine::Behaviour {
public:
    /// The animator trigger that plays a panel's closing animation.
    static constexpr const char* TRIGGER = "trigger";
    /// Settings key of the coin balance (an int).
    static constexpr const char* KEY_COINS = "coin";
    /// Balance of a new player.
    static constexpr int START_COINS = 100;

    /// The manager of the current home scene (empty once it is destroyed).
    static engine::Ref<UICanvasManager> Instance;

    // Scene data
    engine::Ref<engine::GameObject> FridgeUI;
    engine::Ref<engine::GameObject> ShopFood;
    engine::Ref<engine::GameObject> ShopAccessory;
    engine::Ref<engine::GameObject> ShopPotions;
    engine::Ref<engine::GameObject> SelectGame;
    /// The main buttons, hidden while the minigame selection is open.
    engine::Ref<engine::GameObject> MainUI;
    engine::Ref<engine::GameObject> GeneralShop;
    /// Shows the balance as a plain decimal number.
    engine::Ref<engine::TextDisplay> textCounterCoins;
    /// Hidden while the minigame selection is open.
    std::vector<engine::Ref<engine::GameObject>> ObjsToHide;

    // Run-time state
    /// The balance as loaded at creation and changed by TryBuy.
    int currentCoins = 0;
    /// The animator of the panel opened last; none until a panel is opened.
    engine::Ref<engine::Animator> CurrentMenu;
    /// True while a panel is open, and for the 0.5 s of its closing animation.
    bool isOnMenu = false;

    void awake() override;

    /// Spends `cost` coins if the balance allows (shows and stores the new balance); false
    /// changes nothing. A negative cost is refused.
    bool TryBuy(int cost);
    /// Open one panel (closing any other at once) and switch world touches off.
    void OpenFridge();
    void OpenShopFood();
    void OpenShopAccessory();
    void OpenShopPotions();
    void OpenGeneralShop();
    /// Opens the minigame selection unless a panel is open; world touches stay on.
    void OpenSelectGame();
    /// Plays the closing animation of the panel opened last and hides every panel 0.5 s later.
    void CloseActualMenu();
    /// Asks the loading curtain ("GameLoadingScreen") for the minigame scene `Name`; without a
    /// curtain, or for a scene the game does not have, logs and does nothing.
    void LoadMiniGame(std::string Name);

private:
    void OpenPanel(const engine::Ref<engine::GameObject>& panel, const char* what);
    void Close();
    void CloseAll();
    void CloseExtras();
    void ShowExtras();
    void ShowCoins();
    static void SetWorldTouches(bool on);

    bool everOpened_ = false;
};

namespace game {
void registerUICanvasManager(engine::TypeRegistry& registry);
}
