/*
 * Gives the ad classes one shared ad service per world and answers their common questions. The
 * first service() call creates house ads if no service is set; later calls return the same one.
 */
#include "game/services/house_ads.hpp"

#include <memory>

#include "engine/core/world.hpp"
#include "engine/platform/house_ad_service.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/services/game_data.hpp"

namespace house_ads {

engine::AdService& service(engine::World& world) {
    if (auto* s = world.service<engine::AdService>()) return *s;
    GameData::LoadAdSettings();
    auto house = std::make_shared<engine::HouseAdService>(GameData::HOUSE_ADS, GameData::HOUSE_AD_DELAY);
    // The same object is registered under both types, so a lookup by either type finds it.
    world.setService<engine::HouseAdService>(house);
    return *world.setService<engine::AdService>(house);
}

engine::HouseAdService* houseService(engine::World& world) {
    // Goes through service(), so asking may create the house ads.
    return dynamic_cast<engine::HouseAdService*>(&service(world));
}

bool noAds(engine::World& world) { return world.settings().getInt(KEY_NO_ADS, 0) == 1; }

std::string localised(const std::string& textId) {
    if (textId.empty()) return {};
    if (auto* m = Model::MultilanguageManager::instance.get()) return m->getText(textId);
    return textId;
}

bool inMinigame(engine::World& world) {
    const engine::Scene* s = world.scenes().activeScene();
    // rfind from position 0 tests only the prefix: "MgPaint" matches, "HomeMg" does not.
    return s && s->name().rfind("Mg", 0) == 0;
}

}  // namespace house_ads
