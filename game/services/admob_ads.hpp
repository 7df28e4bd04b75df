#pragma once
// The ad façade kept for scene data and older callers: one per run, on "[MainModel]". Its
// interstitial and banner calls do nothing; the ad client (GoogleAdMobController) shows the ads.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

class AdmobAds : public engine::Behaviour {
public:
    static engine::Ref<AdmobAds> instance;

    float offsetTimeAds = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    /// Makes "[MainModel]" with the façade when there is none.
    static void Init();

    void ShowInterstitial();
    void showRewardedVideo() {}
    void showAdmobBanner() {}
    void hideAdmobBanner() {}
    void showBannerAdmob() {}
    void hideBannerAdmob() {}
    void ShowMediationTestSuite() {}
    void HandleMeditionTestSuiteDismissed();
};

namespace game {
void registerAdmobAds(engine::TypeRegistry& registry);
}
