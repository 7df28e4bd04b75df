#pragma once
// What the ad classes share: the run's ad service (house ads unless a platform put its own in
// the world first), the "noads" switch, the localised texts of a card, and whether the player is
// in a minigame.
#include <string>

namespace engine {
class AdService;
class HouseAdService;
class World;
}  // namespace engine

namespace house_ads {
/// Settings key: 1 = no banner, interstitial, native panel or more-apps button.
inline constexpr const char* KEY_NO_ADS = "noads";
/// Settings key (float 0..1): the share of house-ad loads that fail, to exercise the retries.
inline constexpr const char* KEY_FAILURE_RATE = "ads_failure_rate";

/// The world's ad service; the first call makes house ads from the deployment configuration.
engine::AdService& service(engine::World& world);
/// The world's house-ad service, or nullptr when a platform put another one in.
engine::HouseAdService* houseService(engine::World& world);
/// "noads" = 1.
bool noAds(engine::World& world);
/// The current language's text of a text id ("" stays "").
std::string localised(const std::string& textId);
/// The active scene is a minigame (its name starts with "Mg").
bool inMinigame(engine::World& world);
}  // namespace house_ads
