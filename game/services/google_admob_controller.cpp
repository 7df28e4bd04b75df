/*
 * Drives banner, interstitial and app-open ads for the whole run, drawing them in its own views.
 * Requests store an ad id, the service reports back through one listener, and the per-frame update
 * advances the service, times the close button, refreshes the banner and starts the game a tapped
 * card asked for. Full-screen ads share one path that freezes time, music and touches and gives
 * them back on closing. The id in showingFullScreen marks that state, so only one such ad can be
 * in front.
 */
#include "game/services/google_admob_controller.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/house_ad_service.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/audio/music_manager.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/services/admob_ads.hpp"
#include "game/services/game_data.hpp"
#include "game/services/house_ads.hpp"
#include "game/shell/home_button_script.hpp"

engine::Ref<GoogleAdMobController> GoogleAdMobController::instance;

namespace {

// Shared by all three ad formats, so a configured keyword reaches each request.
engine::AdRequest buildRequest() {
    engine::AdRequest r;
    if (!GameData::REQUEST_KEYWORD.empty()) r.keywords.push_back(GameData::REQUEST_KEYWORD);
    return r;
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    // Acts only on a real change, which lets refreshBanner call it every frame; an unset reference
    // is ignored.
    if (g && g->activeSelf() != on) g->setActive(on);
}

void play(const char* tag) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayClip(tag, 1.f, 1.f);
}

}  // namespace

engine::AdService& GoogleAdMobController::ads() { return house_ads::service(world()); }

void GoogleAdMobController::awake() {
    // A duplicate leaves before it adds a listener or requests ads.
    if (instance && instance.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());
    GameLoadingScreen::adClient = this;
    AdmobAds::Init();
    setActive(bannerView_UI, false);
    setActive(interstitialView_UI, false);

    engine::AdService& s = ads();
    s.setAppPauseOnBackground(true);
    // Set before initialising and before the first loads, so those requests already run under the
    // child-directed setting.
    s.setRequestConfiguration({GameData::ADMOB_TAG_FOR_CHILD, GameData::TEST_DEVICES});
    // The callbacks hold a reference they can test instead of a bare this, because the service may
    // call them after the controller is gone.
    engine::Ref<GoogleAdMobController> self = this;
    listener_ = s.addListener([self](const engine::AdEvent& e) {
        if (self) self->handle(e);
    });
    s.initialize([self] {
        if (!self) return;
        self->isInitialized = true;
        engine::log::info("Ads initialised (child-directed)");
    });
    // The first loads do not wait for isInitialized; that flag only records the callback.
    RequestAndLoadInterstitialAd();
    RequestAppOpenAd();
}

void GoogleAdMobController::onDestroy() {
    // A duplicate never took over the shared state, so it has nothing to give back.
    if (instance.get() != this) return;
    // Closing first returns the time scale, the music and the touches, which would otherwise stay
    // held after the controller is gone.
    if (showingFullScreen) CloseFullScreenAd();
    if (auto* s = world().service<engine::AdService>()) s->removeListener(listener_);
    instance = nullptr;
    if (GameLoadingScreen::adClient.get() == this) GameLoadingScreen::adClient = nullptr;
}

void GoogleAdMobController::update() {
    engine::AdService& s = ads();
    // The house service keeps real time, so a card still arrives while the game is paused.
    s.advance(world().time().unscaledDeltaTime());
    s.runOnMainThread();
    if (showingFullScreen) {
        // Unscaled time is needed: the card sets the time scale to 0, so scaled time would never
        // reach the delay and the close button would not appear.
        fullScreenTime += world().time().unscaledDeltaTime();
        // The activeSelf test makes the sound play once, on the frame the button appears.
        if (fullScreenTime >= closeButtonDelay && closeButton && !closeButton->activeSelf()) {
            setActive(closeButton, true);
            play("pop");
        }
    }
    refreshBanner();
    // Tried again each frame, since the curtain may be busy when the tap comes.
    if (!pendingScene.empty() && !showingFullScreen) startPendingScene();
}

// Runs before each banner and interstitial request, so a changed setting counts from the next one.
// A missing setting gives rate 0, and a service other than the house one is left alone.
void GoogleAdMobController::applyFailureRate() {
    auto* house = dynamic_cast<engine::HouseAdService*>(&ads());
    if (!house) return;
    // A tester may store the rate as 1 as well as 1.0.
    const auto v = world().settings().get(house_ads::KEY_FAILURE_RATE);
    float rate = 0;
    if (v && v->type == engine::SettingType::Float) rate = v->f;
    if (v && v->type == engine::SettingType::Int) rate = static_cast<float>(v->i);
    house->setFailureRate(rate);
}

void GoogleAdMobController::RequestBannerAd() {
    // The old banner goes first, even when no new one follows, so asking at home or with ads
    // switched off also clears it.
    DestroyBannerAd();
    if (house_ads::noAds(world())) {
        engine::log::info("GoogleAdMobController: noads, no banner");
        return;
    }
    // The banner belongs to the minigames; the curtain also asks at home, where it stays away.
    if (!house_ads::inMinigame(world())) return;
    applyFailureRate();
    bannerView = ads().load(engine::AdFormat::Banner, GameData::ADMOB_ANDROID_BANNER_ID, buildRequest());
    world().counters().count("ad:request:banner");
}

void GoogleAdMobController::DestroyBannerAd() {
    if (bannerView) ads().destroy(bannerView);
    bannerView = 0;
    // Forgetting the shown id lets refreshBanner fill the view for the next banner.
    bannerShown_ = 0;
    setActive(bannerView_UI, false);
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    engine::log::info("Requesting Interstitial ad.");
    // The one in front stays until it is closed; it is forgotten then.
    if (interstitialAd && interstitialAd != showingFullScreen) ads().destroy(interstitialAd);
    interstitialAd = 0;
    if (house_ads::noAds(world())) return;
    applyFailureRate();
    interstitialAd = ads().load(engine::AdFormat::Interstitial, GameData::ADMOB_ANDROID_INTERSTICIAL_ID, buildRequest());
    world().counters().count("ad:request:interstitial");
}

void GoogleAdMobController::ShowInterstitialAd() {
    // Checked again at show time, because the setting may have changed since the ad was loaded.
    if (house_ads::noAds(world())) {
        engine::log::info("GoogleAdMobController: noads, no interstitial");
        return;
    }
    if (showingFullScreen || !interstitialAd || !ads().isLoaded(interstitialAd)) {
        engine::log::info("Interstitial ad is not ready yet.");
        return;
    }
    showFullScreen(interstitialAd);
}

void GoogleAdMobController::RequestAppOpenAd() {
    if (appOpenAd && appOpenAd != showingFullScreen) ads().destroy(appOpenAd);
    appOpenAd = 0;
    // Without a configured id no app-open ad is requested, and ShowAppOpenAd then finds nothing to
    // show.
    if (house_ads::noAds(world()) || GameData::APP_OPEN_ID.empty()) return;
    appOpenAd = ads().load(engine::AdFormat::AppOpen, GameData::APP_OPEN_ID, buildRequest());
}

void GoogleAdMobController::ShowAppOpenAd() {
    if (house_ads::noAds(world()) || showingFullScreen || !appOpenAd || !ads().isLoaded(appOpenAd)) return;
    showFullScreen(appOpenAd);
}

void GoogleAdMobController::onApplicationPause(bool paused) {
    // Runs on the way back into the game, not when it goes to the background.
    if (!paused) ShowAppOpenAd();
}

// Shared by the interstitial and the app-open ad. The callers make sure that no other full-screen
// ad is open; a second call would save the frozen time scale 0 as the one to restore.
void GoogleAdMobController::showFullScreen(engine::AdId ad) {
    const engine::AdCreative* card = ads().creative(ad);
    // Left before anything is changed, so an ad without a card needs no undoing.
    if (!card) return;
    if (interstitialImage) interstitialImage->sprite = card->image;
    if (interstitialText) interstitialText->setText(house_ads::localised(card->headline));
    if (interstitialCallToAction) interstitialCallToAction->setText(house_ads::localised(card->callToAction));
    setActive(interstitialView_UI, true);
    setActive(closeButton, false);
    fullScreenTime = 0;
    showingFullScreen = ad;
    // Set for app-open ads as well, despite the name.
    HomeButtonScript::showingInterstitial = true;
    // The game and its music wait behind the card.
    engine::Time& t = world().time();
    timeScaleBefore_ = t.timeScale();
    t.setTimeScale(0);
    // Records whether this card muted the music; without a music source the close must not touch
    // the mute state.
    mutedMusic_ = false;
    if (MusicManager* m = MusicManager::instance.get(); m && m->sound) {
        musicMutedBefore_ = m->sound->mute();
        m->sound->setMute(true);
        mutedMusic_ = true;
    }
    // Touches under the card must not play the game: the global dispatcher's receivers (food,
    // tools, touchables) ignore the UI, so it is switched off as the home does under its panels.
    heldTouches_ = TouchHandlerExtended::instance;
    if (heldTouches_) {
        // The dispatcher and its old state are both kept, so closing restores the same one, and
        // one that was already off stays off.
        touchesBefore_ = heldTouches_->active;
        heldTouches_->active = false;
    }
    play("panel-in");
    ads().show(ad);
    world().counters().count(ad == appOpenAd ? "ad:app_open" : "ad:interstitial");
}

void GoogleAdMobController::CloseFullScreenAd() {
    if (!showingFullScreen) return;
    const engine::AdId ad = showingFullScreen;
    // Cleared before the rest, so a repeated call returns at once; the local copy keeps the id for
    // the service.
    showingFullScreen = 0;
    HomeButtonScript::showingInterstitial = false;
    setActive(interstitialView_UI, false);
    setActive(closeButton, false);
    engine::Time& t = world().time();
    // Restored only if time still stands: a scale of 1 before the card comes back as 1, but a 0.5
    // set by other code meanwhile is kept.
    if (t.timeScale() == 0) t.setTimeScale(timeScaleBefore_);
    // Music that was already muted before the card stays muted.
    if (MusicManager* m = MusicManager::instance.get(); mutedMusic_ && m && m->sound) m->sound->setMute(musicMutedBefore_);
    mutedMusic_ = false;
    if (heldTouches_) heldTouches_->active = touchesBefore_;
    heldTouches_ = nullptr;
    play("close-ui");
    // The service's Closed event then leads to handle, which destroys the ad and requests the next
    // app-open one.
    ads().close(ad);
}

void GoogleAdMobController::startPendingScene() {
    GameLoadingScreen* curtain = GameLoadingScreen::myGameLoadingScreen.get();
    // Without a curtain nothing can change the scene, so the wish is dropped instead of being
    // retried each frame.
    if (!curtain) {
        pendingScene.clear();
        return;
    }
    // The scene name is kept during a running transition, and update tries again.
    if (curtain->onTransition) return;
    // From a minigame the way goes through the home, so the stay still counts for the pet's needs
    // (and for the interstitial cadence) as any return does; the card's game follows from there.
    if (house_ads::inMinigame(world())) {
        // pendingScene stays set here. A card for game B tapped in game A first leads home, and a
        // later update then goes on to B.
        curtain->doTransitionToMain();
        return;
    }
    const std::string scene = std::move(pendingScene);
    // A moved-from string has no promised content, so it is cleared explicitly; otherwise update
    // could start the scene again.
    pendingScene.clear();
    curtain->doTransitionToMg(scene);
}

void GoogleAdMobController::TapBanner() {
    const engine::AdCreative* card = bannerView ? ads().creative(bannerView) : nullptr;
    if (!card) return;
    play("click");
    // Only stored at first: if the curtain is busy, update starts the scene later.
    pendingScene = card->target;
    startPendingScene();
}

void GoogleAdMobController::TapFullScreenAd() {
    const engine::AdCreative* card = showingFullScreen ? ads().creative(showingFullScreen) : nullptr;
    if (!card) return;
    // Copied before closing, because the close can lead to the ad and its card being destroyed.
    // The scene itself starts from update, once no full-screen ad is in front.
    pendingScene = card->target;
    CloseFullScreenAd();
}

void GoogleAdMobController::refreshBanner() {
    // Leaving a minigame only hides the view; the banner itself lives until DestroyBannerAd.
    const bool show = bannerView && ads().isLoaded(bannerView) && house_ads::inMinigame(world()) &&
                      !house_ads::noAds(world());
    setActive(bannerView_UI, show);
    // Passes once for each ad id, so a banner hidden and shown again is not filled, reported or
    // counted twice.
    if (!show || bannerShown_ == bannerView) return;
    bannerShown_ = bannerView;
    if (const engine::AdCreative* card = ads().creative(bannerView)) {
        if (bannerImage) bannerImage->sprite = card->image;
        if (bannerText) bannerText->setText(house_ads::localised(card->headline));
    }
    ads().show(bannerView);
    world().counters().count("ad:banner");
}

void GoogleAdMobController::handle(const engine::AdEvent& e) {
    const bool banner = e.ad == bannerView;
    const bool interstitial = e.ad == interstitialAd;
    const bool appOpen = e.ad == appOpenAd;
    // Events of ads that have since been replaced or dropped match no current id and are ignored.
    if (!banner && !interstitial && !appOpen) return;
    switch (e.kind) {
        case engine::AdEventKind::Loaded:
            if (banner) bannerRetries = 0;
            if (interstitial) interstitialRetries = 0;
            OnAdLoadedEvent.invoke();
            break;
        case engine::AdEventKind::FailedToLoad:
            engine::log::info("Ad failed to load (", engine::adFormatName(e.format), "): ", e.message);
            world().counters().count(std::string("ad:failed:") + engine::adFormatName(e.format));
            OnAdFailedToLoadEvent.invoke();
            // Only banners and interstitials are retried; a failed app-open ad waits for the next
            // request.
            if (banner) {
                // The number is a record, not a limit: retries go on while loads keep failing, and
                // a successful load sets it back to 0.
                ++bannerRetries;
                // A retry still waiting is stopped, so two failures close together do not end in
                // two requests.
                stopSequence(bannerRetry_);
                bannerRetry_ = startSequence(RetryBanner(), "RetryBanner");
            } else if (interstitial) {
                ++interstitialRetries;
                stopSequence(interstitialRetry_);
                interstitialRetry_ = startSequence(RetryInterstitial(), "RetryInterstitial");
            }
            break;
        case engine::AdEventKind::Opening: OnAdOpeningEvent.invoke(); break;
        case engine::AdEventKind::Closed:
            OnAdClosedEvent.invoke();
            // Destroyed after the event is raised, so listeners run while the ad still exists.
            ads().destroy(e.ad);
            // No new interstitial is requested here, unlike the app-open ad below; the next one
            // needs its own RequestAndLoadInterstitialAd call.
            if (interstitial) interstitialAd = 0;
            if (appOpen) RequestAppOpenAd();
            break;
    }
}

engine::Sequence GoogleAdMobController::RetryBanner() {
    co_await engine::wait(0.5f);
    // The request checks the no-ads setting and the minigame again, so a retry that wakes at home
    // ends there.
    RequestBannerAd();
}

engine::Sequence GoogleAdMobController::RetryInterstitial() {
    co_await engine::wait(0.5f);
    // The request also drops the failed ad's id before it loads a new one.
    RequestAndLoadInterstitialAd();
}

namespace game {
void registerGoogleAdMobController(engine::TypeRegistry& registry) {
    using G = GoogleAdMobController;
    registry.add<G>("GoogleAdMobController")
        .field("bannerView_UI", &G::bannerView_UI)
        .field("bannerImage", &G::bannerImage)
        .field("bannerText", &G::bannerText)
        .field("interstitialView_UI", &G::interstitialView_UI)
        .field("interstitialImage", &G::interstitialImage)
        .field("interstitialText", &G::interstitialText)
        .field("interstitialCallToAction", &G::interstitialCallToAction)
        .field("closeButton", &G::closeButton)
        .field("closeButtonDelay", &G::closeButtonDelay)
        .field("OnAdLoadedEvent", &G::OnAdLoadedEvent)
        .field("OnAdFailedToLoadEvent", &G::OnAdFailedToLoadEvent)
        .field("OnAdOpeningEvent", &G::OnAdOpeningEvent)
        .field("OnAdClosedEvent", &G::OnAdClosedEvent)
        .field("bannerView", &G::bannerView)
        .field("interstitialAd", &G::interstitialAd)
        .field("appOpenAd", &G::appOpenAd)
        .field("isInitialized", &G::isInitialized)
        .field("showingFullScreen", &G::showingFullScreen)
        .field("fullScreenTime", &G::fullScreenTime)
        .field("pendingScene", &G::pendingScene)
        .field("bannerRetries", &G::bannerRetries)
        .field("interstitialRetries", &G::interstitialRetries)
        .property<bool>("bannerLoaded", [](const G& g) {
            // Computed on each read, and false when there is no banner id or no ad service.
            return g.bannerView && g.world().service<engine::AdService>() &&
                   g.world().service<engine::AdService>()->isLoaded(g.bannerView);
        }, nullptr)
        .property<bool>("interstitialLoaded", [](const G& g) {
            auto* s = g.world().service<engine::AdService>();
            return g.interstitialAd && s && s->isLoaded(g.interstitialAd);
        }, nullptr)
        .staticField("instance", &G::instance)
        .op("RequestBannerAd", &G::RequestBannerAd)
        .op("DestroyBannerAd", &G::DestroyBannerAd)
        .op("RequestAndLoadInterstitialAd", &G::RequestAndLoadInterstitialAd)
        .op("ShowInterstitialAd", &G::ShowInterstitialAd)
        .op("RequestAppOpenAd", &G::RequestAppOpenAd)
        .op("ShowAppOpenAd", &G::ShowAppOpenAd)
        .op("CloseFullScreenAd", &G::CloseFullScreenAd)
        .op("TapBanner", &G::TapBanner)
        .op("TapFullScreenAd", &G::TapFullScreenAd);
}
}  // namespace game
