#pragma once
// The more-apps button: a corner button of the home that shows the maker's other apps' icons in
// turn (a new one every 8 s) and, behind the parental gate, opens the outside page of those apps.
// "noads" = 1 hides it. The button is a UI control under the home's canvas, so open panels and the
// gate cover it and take its presses; its corner margins are world units of 100 reference pixels.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class UiImage;
}
namespace Model {
class ParentalControl;
}

class PlumwickAds : public engine::Behaviour {
public:
    enum class PANEL_POSITION { BOTTOM_RIGHT = 0, TOP_RIGHT = 1, BOTTOM_LEFT = 2, TOP_LEFT = 3 };
    static constexpr float TIME_PER_BANNER = 8.0f;

    static engine::Ref<PlumwickAds> instance;
    static bool isActiveNoAds;
    static bool isforceToDontDestroyOnLoad;
    /// Actions for the frame loop (from callbacks that may come from elsewhere).
    static std::deque<std::function<void()>> ExecuteOnMainThread;
    /// The package identifiers of the maker's other apps (deployment configuration).
    static const std::vector<std::string>& DEFAULT_PACKAGE_APPS();

    // Scene data
    engine::Ref<engine::GameObject> buttonMoreApps;
    engine::Ref<engine::UiImage> imageApp_UI;
    /// Icon sprites ("apps/<app>_<anything>"); rebuilt into one slot per package.
    std::vector<std::string> spritesAppIcons;
    float marginX = 0.8f;
    float marginY = 0.72f;
    /// The corner the scene puts the button in.
    PANEL_POSITION panelPosition = PANEL_POSITION::BOTTOM_LEFT;
    /// The gate in front of the outside page.
    engine::Ref<Model::ParentalControl> gate;

    // Run-time state
    engine::Vec3 handOutPosition{0, 0, 0};
    float bannerCounter = 0;
    int appIndex = 0;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void Init();
    void forceToDontDestroyOnLoad();
    void adjustMoreAppsButton(int position);
    /// Asks the parental gate; the outside page opens only once it is unlocked.
    void openFirebaseAdmob();
    void hide() {}
    void show() {}

    /// One slot per package, in package order: the first icon whose name (lower-cased, cut at the
    /// first "_") is the app's name, or "" when none is left; each app name gets an icon once.
    static std::vector<std::string> RebuildIcons(const std::vector<std::string>& packages,
                                                 const std::vector<std::string>& icons);

private:
    void showIcon();
    void openPage();
};

ENGINE_ENUM_NAMES(PlumwickAds::PANEL_POSITION, {"BOTTOM_RIGHT", PlumwickAds::PANEL_POSITION::BOTTOM_RIGHT},
                  {"TOP_RIGHT", PlumwickAds::PANEL_POSITION::TOP_RIGHT},
                  {"BOTTOM_LEFT", PlumwickAds::PANEL_POSITION::BOTTOM_LEFT},
                  {"TOP_LEFT", PlumwickAds::PANEL_POSITION::TOP_LEFT});

namespace game {
void registerPlumwickAds(engine::TypeRegistry& registry);
}
