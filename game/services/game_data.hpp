#pragma once
// The game's fixed configuration. The ad identifiers, the other apps' packages, the more-apps
// page and the house-ad cards are deployment configuration: they come from data/ads/config.json
// (LoadAdSettings, once per run) and are read-only after that.
#include <string>
#include <vector>

#include "engine/platform/ad_service.hpp"

class GameData {
public:
    /// An interstitial is shown on every this-many-th return to the home.
    static const int TIMES_TO_INTERSTITIAL;
    /// Every ad request is marked as directed at children.
    static const bool ADMOB_TAG_FOR_CHILD;
    /// Where the deployment configuration lives (a path under the data roots).
    static constexpr const char* AD_SETTINGS_PATH = "ads/config.json";

    static inline std::string ADMOB_ANDROID_APP_ID;
    static inline std::string ADMOB_ANDROID_BANNER_ID;
    static inline std::string ADMOB_ANDROID_INTERSTICIAL_ID;
    static inline std::string ADMOB_ANDROID_VIDEO_ID;
    static inline std::string ADMOB_IOS_APP_ID;
    static inline std::string ADMOB_IOS_BANNER_ID;
    static inline std::string ADMOB_IOS_INTERSTICIAL_ID;
    static inline std::string APP_OPEN_ID;
    static inline std::string NATIVE_ID;
    static inline std::vector<std::string> TEST_DEVICES;
    static inline std::string REQUEST_KEYWORD;
    /// The outside page of the maker's other apps (opened only behind the parental gate).
    static inline std::string MORE_APPS_URL;
    /// The maker's other apps, "com.<publisher>.<app>".
    static inline std::vector<std::string> PACKAGE_APPS;
    /// Real seconds from a house-ad request to its result.
    static inline float HOUSE_AD_DELAY = 0.3f;
    /// Our own promotional cards, one per minigame.
    static inline std::vector<engine::AdCreative> HOUSE_ADS;

    /// Reads the configuration once (later calls do nothing); false, with log lines naming the
    /// fault, when the file is missing or malformed (the ads then stay empty and never show).
    static bool LoadAdSettings();
    /// Parses a configuration text into the fields above; false with `error` on a fault.
    static bool ParseAdSettings(const std::string& json, std::string& error);

private:
    static inline bool adSettingsLoaded_ = false;
};
