/*
 * Loads a native card ahead of time and shows it on a panel when asked. RequestNativeAd starts a
 * load, the listener added in awake turns the service's answer into nativeLoaded, and
 * ToggleNative(true) shows the panel only if a card is ready. update watches
 * GameLoadingScreen::canShowNative and starts the hide, which shrinks the panel, switches it off
 * and requests the next card.
 */
#include "game/services/native_ad_initializer.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/services/game_data.hpp"
#include "game/services/house_ads.hpp"
#include "game/shell/game_loading_screen.hpp"

engine::Ref<NativeAdInitializer> NativeAdInitializer::instance;
bool NativeAdInitializer::nativeLoaded = false;

void NativeAdInitializer::awake() {
    if (instance && instance.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());
    if (adNativePanel) adNativePanel->setActive(false);
    engine::Ref<NativeAdInitializer> self = this;
    listener_ = house_ads::service(world()).addListener([self](const engine::AdEvent& e) {
        // The listener hears events of other ads too, so it compares ids; the Ref test covers an
        // event that arrives after this object is gone.
        if (!self || e.ad != self->nativeAd) return;
        if (e.kind == engine::AdEventKind::Loaded) nativeLoaded = true;
        if (e.kind == engine::AdEventKind::FailedToLoad) nativeLoaded = false;
    });
}

void NativeAdInitializer::start() {
    if (engine::GameObject* g = world().find("GameLoadingScreen")) loadingScreen = g->getComponent<GameLoadingScreen>();
    RequestNativeAd();
}

void NativeAdInitializer::onDestroy() {
    // A duplicate destroyed in awake never added a listener, so it must leave the survivor's
    // listener and shared state alone.
    if (instance.get() != this) return;
    // Looks the service up directly instead of through house_ads::service, which would create one
    // during teardown.
    if (auto* s = world().service<engine::AdService>()) s->removeListener(listener_);
    instance = nullptr;
    nativeLoaded = false;
}

void NativeAdInitializer::RequestNativeAd() {
    engine::log::info("SOLICITUD DE NATIVO");
    engine::AdService& s = house_ads::service(world());
    if (nativeAd) s.destroy(nativeAd);
    nativeAd = 0;
    // Cleared before the new load: until its Loaded event arrives, ToggleNative(true) shows
    // nothing. With "noads" set it stays false and nativeAd stays 0.
    nativeLoaded = false;
    if (house_ads::noAds(world())) return;
    nativeAd = s.load(engine::AdFormat::Native, GameData::NATIVE_ID, {});
}

void NativeAdInitializer::ToggleNative(bool state) { startSequence(toggleNative(state), "ToggleNative"); }

engine::Sequence NativeAdInitializer::toggleNative(bool state) {
    if (!adNativePanel) co_return;
    engine::Transform& t = adNativePanel->transform();
    if (state) {
        if (house_ads::noAds(world()) || !nativeLoaded) co_return;
        fill();
        hiding_ = false;
        sawCurtain_ = false;
        adNativePanel->setActive(true);
        // Set on each show because the previous hide left the scale at zero.
        t.setLocalScale({SHOWN_SCALE, SHOWN_SCALE, SHOWN_SCALE});
        world().counters().count("ad:native");
        co_return;
    }
    // Tells update that a hide is running; otherwise the still active panel would start another
    // one on each frame of the 0.2 s shrink.
    hiding_ = true;
    engine::tween::scale(t, engine::Vec3(0, 0, 0), 0.2f);
    co_await engine::wait(0.2f);
    // A show asked for meanwhile is undone here: the panel ends hidden.
    adNativePanel->setActive(false);
    hiding_ = false;
    RequestNativeAd();  // a fresh card for the next launch
}

void NativeAdInitializer::update() {
    if (!adNativePanel || !adNativePanel->activeSelf() || hiding_) return;
    // Up for the launch only: hide once the curtain is gone, or at once if none came.
    if (GameLoadingScreen::canShowNative) {
        sawCurtain_ = true;
        return;
    }
    ToggleNative(false);
}

void NativeAdInitializer::fill() {
    const engine::AdCreative* card = house_ads::service(world()).creative(nativeAd);
    // Without a card the slots keep what they held. Each slot is optional and is skipped when the
    // scene leaves it unset.
    if (!card) return;
    if (adIcon) adIcon->sprite = card->image;
    if (adHeadLine) adHeadLine->setText(house_ads::localised(card->headline));
    if (adCallToAction) adCallToAction->setText(house_ads::localised(card->callToAction));
    if (adAdvertiser) adAdvertiser->setText(house_ads::localised(card->advertiser));
    if (bodyText) bodyText->setText(house_ads::localised(card->body));
}

namespace game {
void registerNativeAdInitializer(engine::TypeRegistry& registry) {
    using N = NativeAdInitializer;
    registry.add<N>("NativeAdInitializer")
        .field("adNativePanel", &N::adNativePanel)
        .field("adIcon", &N::adIcon)
        .field("adChoices", &N::adChoices)
        .field("adHeadLine", &N::adHeadLine)
        .field("adCallToAction", &N::adCallToAction)
        .field("adAdvertiser", &N::adAdvertiser)
        .field("bodyText", &N::bodyText)
        .field("loadingScreen", &N::loadingScreen)
        .field("nativeAd", &N::nativeAd)
        .staticField("instance", &N::instance)
        .staticField("nativeLoaded", &N::nativeLoaded)
        .op("RequestNativeAd", &N::RequestNativeAd)
        .op("ToggleNative", &N::ToggleNative);
}
}  // namespace game
