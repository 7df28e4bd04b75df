#pragma once
// The ad client: one per run, surviving scene loads. The loading curtain drives it (TransitionAds):
// a banner at the top while the player is in a minigame, an interstitial on every third return
// home. Failed loads are retried every 0.5 s for as long as they fail. The ads are the service's
// cards (house ads by default), drawn here: the banner a strip at the top, the interstitial a
// full-screen card that pauses the game and the music and shows a big close button after a short
// delay. A tap on a card starts that minigame through the curtain; nothing leaves the game.
// With "noads" = 1 nothing is requested or shown.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/ad_service.hpp"
#include "engine/sequence/sequence.hpp"
#include "game/shell/game_loading_screen.hpp"

namespace engine {
class Text;
class UiImage;
}  // namespace engine
class TouchHandlerExtended;

class GoogleAdMobController : public engine::Behaviour, public TransitionAds {
public:
    static engine::Ref<GoogleAdMobController> instance;

    // Scene data: the views the cards are drawn in
    engine::Ref<engine::GameObject> bannerView_UI;
    engine::Ref<engine::UiImage> bannerImage;
    engine::Ref<engine::Text> bannerText;
    engine::Ref<engine::GameObject> interstitialView_UI;
    engine::Ref<engine::UiImage> interstitialImage;
    engine::Ref<engine::Text> interstitialText;
    engine::Ref<engine::Text> interstitialCallToAction;
    engine::Ref<engine::GameObject> closeButton;
    /// Real seconds before the close button shows, so a card is seen before it is closed.
    float closeButtonDelay = 1.5f;
    // Raised when an ad loads, fails to load, opens and closes.
    engine::ActionList OnAdLoadedEvent;
    engine::ActionList OnAdFailedToLoadEvent;
    engine::ActionList OnAdOpeningEvent;
    engine::ActionList OnAdClosedEvent;

    // Run-time state
    engine::AdId bannerView = 0;
    engine::AdId interstitialAd = 0;
    engine::AdId appOpenAd = 0;
    bool isInitialized = false;
    /// The full-screen ad in front now (interstitial or app-open), 0 when none.
    engine::AdId showingFullScreen = 0;
    /// Real seconds the full-screen ad has been up.
    float fullScreenTime = 0;
    /// A minigame a tapped card asked for, started once the curtain is free and the home is up.
    std::string pendingScene;
    int bannerRetries = 0;
    int interstitialRetries = 0;


    void awake() override;
    void update() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

    void RequestBannerAd() override;
    void DestroyBannerAd() override;
    void RequestAndLoadInterstitialAd() override;
    void ShowInterstitialAd() override;
    void RequestAppOpenAd();
    void ShowAppOpenAd();
    /// The close button of the full-screen card.
    void CloseFullScreenAd();
    /// A tap on the banner or on the full-screen card: that card's minigame.
    void TapBanner();
    void TapFullScreenAd();

private:
    void handle(const engine::AdEvent& event);
    engine::Sequence RetryBanner();
    engine::Sequence RetryInterstitial();
    void showFullScreen(engine::AdId ad);
    /// Starts the minigame a card asked for once the curtain is free (by way of the home).
    void startPendingScene();
    void refreshBanner();
    void applyFailureRate();
    engine::AdService& ads();

    engine::SequenceHandle bannerRetry_;
    engine::SequenceHandle interstitialRetry_;
    float timeScaleBefore_ = 1;
    bool musicMutedBefore_ = false;
    bool mutedMusic_ = false;
    int listener_ = 0;
    /// The global touch dispatcher, switched off under the full-screen card, and its earlier state.
    engine::Ref<TouchHandlerExtended> heldTouches_;
    bool touchesBefore_ = true;
    engine::AdId bannerShown_ = 0;
};

namespace game {
void registerGoogleAdMobController(engine::TypeRegistry& registry);
}
