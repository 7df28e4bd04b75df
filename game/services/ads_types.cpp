/*
 * Gathers the registration of the ad types behind one call by handing the same registry to four
 * functions, ad client first.
 */
#include "game/services/ads_types.hpp"

#include "game/services/admob_ads.hpp"
#include "game/services/google_admob_controller.hpp"
#include "game/services/native_ad_initializer.hpp"
#include "game/services/plumwick_ads.hpp"

namespace game {
void registerAds(engine::TypeRegistry& registry) {
    registerGoogleAdMobController(registry);
    registerAdmobAds(registry);
    registerNativeAdInitializer(registry);
    registerPlumwickAds(registry);
}
}  // namespace game
