/*
 * Keeps a single ad façade alive across scene loads. Waking claims the static instance, or
 * destroys the object when another one holds it, and destruction gives the claim back. Init
 * creates the object on demand, and showing an interstitial just writes a log line.
 */
#include "game/services/admob_ads.hpp"

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"

engine::Ref<AdmobAds> AdmobAds::instance;

void AdmobAds::awake() {
    world().dontDestroyOnLoad(&gameObject());
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        world().destroy(&gameObject());
    }
}

void AdmobAds::start() { engine::log::info("start-mainModel"); }

void AdmobAds::onDestroy() {
    // A destroyed duplicate also passes here and must not clear the claim of the façade that
    // stays.
    if (instance.get() == this) instance = nullptr;
}

void AdmobAds::Init() {
    engine::World* w = engine::World::current();
    // Without a current world, or with a façade already claimed, the call does nothing, so it can
    // be repeated.
    if (!w || instance) return;
    w->createObject("[MainModel]")->addComponent<AdmobAds>();
}

void AdmobAds::ShowInterstitial() { engine::log::info("INSTERSTISIAL"); }

void AdmobAds::HandleMeditionTestSuiteDismissed() { engine::log::info("HandleMeditionTestSuiteDismissed event"); }

namespace game {
void registerAdmobAds(engine::TypeRegistry& registry) {
    using A = AdmobAds;
    registry.add<A>("AdmobAds")
        .field("offsetTimeAds", &A::offsetTimeAds)
        .staticField("instance", &A::instance)
        .op("ShowInterstitial", &A::ShowInterstitial)
        .op("showRewardedVideo", &A::showRewardedVideo)
        .op("showAdmobBanner", &A::showAdmobBanner)
        .op("hideAdmobBanner", &A::hideAdmobBanner)
        .op("showBannerAdmob", &A::showBannerAdmob)
        .op("hideBannerAdmob", &A::hideBannerAdmob)
        .op("ShowMediationTestSuite", &A::ShowMediationTestSuite)
        .op("HandleMeditionTestSuiteDismissed", &A::HandleMeditionTestSuiteDismissed);
}
}  // namespace game
