#pragma once
// The loading curtain: one persistent overlay that every change of scene between the home and
// a minigame goes through. It covers the screen (a colour fade and a popping progress bar),
// changes scene while covered, waits, and uncovers. On the way home it turns the time played
// into the pet's needs and counts returns for the interstitial cadence. One transition at a
// time: a request made while one runs is dropped.
//
// Others reach it by the object name "GameLoadingScreen" (UICanvasManager.LoadMiniGame, the
// home button), so the curtain object itself always stays active; only LoadingScreen hides.
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class RectTransform;
class UiImage;
}  // namespace engine

/// What the curtain asks of the ad client. The ad client implements it and publishes itself in
/// GameLoadingScreen::adClient; without one every ad call is skipped and nothing else changes.
class TransitionAds {
public:
    virtual ~TransitionAds() = default;
    virtual void RequestBannerAd() = 0;
    virtual void DestroyBannerAd() = 0;
    virtual void RequestAndLoadInterstitialAd() = 0;
    virtual void ShowInterstitialAd() = 0;
};

class GameLoadingScreen : public engine::Behaviour {
public:
    enum class Orientation { Portrait = 0, Landscape = 1 };
    using EventHandler = engine::Callback<>;

    /// The single curtain of the run (empty until the first one wakes, or once it is gone).
    static engine::Ref<GameLoadingScreen> myGameLoadingScreen;
    /// True from the moment the progress bar pops in until it pops out.
    static bool canShowNative;
    /// The ad client of the run (a component that also implements TransitionAds), or none.
    static engine::Ref<engine::Component> adClient;

    // Scene data
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::GameObject> progressBar;
    engine::Ref<engine::UiImage> Fade;
    engine::Color On{1, 1, 1, 1};
    engine::Color Off{1, 1, 1, 0};
    float pauseTime = 0.5f;
    float endTime = 0.35f;
    float startTime = 0.35f;
    Orientation position = Orientation::Landscape;
    /// Colours of the background gradient, bottom first.
    std::vector<engine::Color> backgroundColors;
    float barProgressBounceTime = 0.25f;

    // Run-time state
    engine::Ref<engine::RectTransform> myTransform;
    int countToMain = 0;
    EventHandler onCompleteFade;
    engine::Ref<engine::UiImage> backgroundImage;
    bool onTransition = false;
    float PlayingTime = 0;
    float TimeEnterGame = 0;

    void awake() override;
    /// Keeps the figure's layout for the orientation (and its CanvasGroup's alpha with the fade).
    void update() override;
    void onDestroy() override;

    /// Into the minigame scene `scene` (dropped while a transition runs).
    void doTransitionToMg(std::string scene);
    /// Back to the home, with the play-time bookkeeping (dropped while a transition runs).
    void doTransitionToMain();
    /// Cover, call onCompleteFade, uncover, without a change of scene (dropped while one runs).
    void doSimpleTransition();
    /// Stores the callback the plain transition calls while covered.
    void setOnCompleteFade(EventHandler handler);
    /// Pops the progress bar in (true) or out (false).
    void BarProgressAnim(bool on);
    /// A hook for scene data; does nothing.
    void RandomDance() {}

    /// The ad client when there is one.
    static TransitionAds* ads();

private:
    engine::Sequence GlobalTransition(std::string scene);
    engine::Sequence LoadingToMain();
    engine::Sequence simpleTransition();
    void Cover();
    void Uncover();
    void BuildBackground();
    /// Applies the stay in the minigame to the pet's needs and saves them.
    void ApplyPlayingTime();
};

ENGINE_ENUM_NAMES(GameLoadingScreen::Orientation, {"Portrait", GameLoadingScreen::Orientation::Portrait},
                  {"Landscape", GameLoadingScreen::Orientation::Landscape});

namespace game {
void registerGameLoadingScreen(engine::TypeRegistry& registry);
}
