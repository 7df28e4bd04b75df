/*
 * Turns the ad configuration text into the static fields of GameData. Loading reads the asset once
 * and passes it to the parser, which uses small helpers that accept a missing key but throw on a
 * wrong type. Exceptions stop at the parser's edge and become an error text, which the loader logs
 * before it empties the house ads, the package list and the more-apps page.
 */
#include "game/services/game_data.hpp"

#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/base/log.hpp"

const int GameData::TIMES_TO_INTERSTITIAL = 3;
const bool GameData::ADMOB_TAG_FOR_CHILD = true;

namespace {

// A missing key gives an empty string, so optional entries can be left out; a present key of
// another type throws.
std::string text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

// One element that is not a string fails the whole list; a missing key gives an empty list.
std::vector<std::string> texts(const nlohmann::json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    for (const auto& e : *it) {
        if (!e.is_string()) throw std::runtime_error(std::string("\"") + key + "\" holds a non-string");
        out.push_back(e.get<std::string>());
    }
    return out;
}

}  // namespace

// Fields are assigned while reading, so a fault halfway leaves the earlier ones already changed.
bool GameData::ParseAdSettings(const std::string& json, std::string& error) {
    try {
        const nlohmann::json j = nlohmann::json::parse(json);
        if (!j.is_object()) throw std::runtime_error("the root is not an object");
        ADMOB_ANDROID_APP_ID = text(j, "admob_android_app_id");
        ADMOB_ANDROID_BANNER_ID = text(j, "admob_android_banner_id");
        ADMOB_ANDROID_INTERSTICIAL_ID = text(j, "admob_android_interstitial_id");
        ADMOB_ANDROID_VIDEO_ID = text(j, "admob_android_video_id");
        ADMOB_IOS_APP_ID = text(j, "admob_ios_app_id");
        ADMOB_IOS_BANNER_ID = text(j, "admob_ios_banner_id");
        ADMOB_IOS_INTERSTICIAL_ID = text(j, "admob_ios_interstitial_id");
        APP_OPEN_ID = text(j, "app_open_id");
        NATIVE_ID = text(j, "native_id");
        TEST_DEVICES = texts(j, "test_devices");
        REQUEST_KEYWORD = text(j, "request_keyword");
        MORE_APPS_URL = text(j, "more_apps_url");
        PACKAGE_APPS = texts(j, "package_list");
        // A missing delay falls back to 0.3; a value that is not numeric throws and ends in the
        // catch below.
        HOUSE_AD_DELAY = j.value("house_ad_delay", 0.3f);
        // Emptied first so that a second parse replaces the cards instead of adding to them.
        HOUSE_ADS.clear();
        if (auto it = j.find("house_ads"); it != j.end()) {
            if (!it->is_array()) throw std::runtime_error("\"house_ads\" is not a list");
            for (const auto& card : *it) {
                engine::AdCreative c;
                c.id = text(card, "id");
                c.image = text(card, "image");
                c.headline = text(card, "headline");
                c.body = text(card, "body");
                // The defaults "ad_play" and "ad_label" apply only when the key is absent; a key
                // present with an empty text stays empty.
                c.callToAction = card.contains("callToAction") ? text(card, "callToAction") : "ad_play";
                c.advertiser = card.contains("advertiser") ? text(card, "advertiser") : "ad_label";
                c.target = text(card, "target");
                // A card that is not a JSON object finds no keys, so it fails here too. One bad
                // card rejects the whole configuration.
                if (c.id.empty() || c.image.empty() || c.target.empty())
                    throw std::runtime_error("a house ad needs \"id\", \"image\" and \"target\"");
                HOUSE_ADS.push_back(std::move(c));
            }
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool GameData::LoadAdSettings() {
    if (adSettingsLoaded_) return true;
    // Set before the read, so a missing or malformed file is logged once and not tried again.
    adSettingsLoaded_ = true;
    const std::optional<std::string> json = engine::Assets().readText(AD_SETTINGS_PATH);
    if (!json) {
        engine::log::error("GameData: ", AD_SETTINGS_PATH, " is missing; no ads");
        return false;
    }
    std::string error;
    if (!ParseAdSettings(*json, error)) {
        engine::log::error("GameData: ", AD_SETTINGS_PATH, ": ", error, "; no ads");
        // Cards parsed before the fault are still in the list and have to be dropped.
        HOUSE_ADS.clear();
        PACKAGE_APPS.clear();
        MORE_APPS_URL.clear();
        return false;
    }
    return true;
}
