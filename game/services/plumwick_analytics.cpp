/*
 * Measures each minigame visit and reports its length and the coins earned. SetPlayingGame stores
 * the name, start time and coin count; SavePlayedTime compares them with the present, sends the
 * events and clears the name. One instance is kept across scene loads, either placed in a scene or
 * made by Init.
 */
#include "game/services/plumwick_analytics.hpp"

#include <algorithm>
#include <cctype>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/settings/settings_store.hpp"

engine::Ref<PlumwickAnalytics> PlumwickAnalytics::instance;
std::string PlumwickAnalytics::productName = "Wobble";

namespace Helpers {
void sendAnalyticsEvent(engine::World& world, std::string_view name, const engine::Json& params) {
    if (auto* analytics = world.service<engine::AnalyticsService>()) {
        analytics->logEvent(name, params);
        return;
    }
    // Without a service the event is only logged, not queued for later.
    engine::log::info("Analytics event ", name, " not recorded: no analytics service");
}
}  // namespace Helpers

// Drops spaces and lower-cases the rest: "Wobble" gives "menu_order_wobble". The unsigned char
// cast is needed because tolower is undefined for negative char values.
std::string PlumwickAnalytics::menuOrderTag(std::string_view product) {
    std::string tag = "menu_order_";
    for (char c : product)
        if (c != ' ') tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tag;
}

void PlumwickAnalytics::awake() {
    // Keeps a later copy from zeroing the menu position and play count in mid-run.
    if (instance) return;
    auto& settings = world().settings();
    settings.setFloat("MenuYPos", 0);
    settings.setInt("ScrolledMenu", 0);
    settings.setInt("PlayedMinigames", 0);
    menu_orden_tag = menuOrderTag(productName);
    engine::log::info("----------------------------*** ", menu_orden_tag);
}

void PlumwickAnalytics::start() {
    world().dontDestroyOnLoad(&gameObject());
    if (instance && instance.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
}

void PlumwickAnalytics::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void PlumwickAnalytics::Init() {
    if (instance) return;
    engine::World* w = engine::World::current();
    if (!w) return;
    engine::GameObject* g = w->createObject("[PlumwickAnalytics]");
    auto* analytics = g->addComponent<PlumwickAnalytics>();
    // Published at once, so a second Init before the first frame makes no second object.
    instance = analytics;
    w->dontDestroyOnLoad(g);
}

void PlumwickAnalytics::SetPlayingGame(const std::string& minigameName, float initTime) {
    playingMinigame = minigameName;
    // initTime must come from the same clock as world().time().time(). With 10 the start becomes
    // 9.7, so saving at 15.8 gives 6.1, cut to 6 whole seconds.
    playInitTime = initTime - 0.3f;
    coinsAtStart = std::max(0, world().settings().getInt("coin", 0));
    engine::log::info("Starting playing ", minigameName, " at ", initTime);
}

int PlumwickAnalytics::SavePlayedTime() {
    // Without a game started (or once its visit is recorded) there is nothing to record: the
    // time would be counted from an old start under an old name.
    if (playingMinigame.empty()) {
        engine::log::info("SavePlayedTime: no minigame is being played");
        return 0;
    }
    const int t = std::max(0, static_cast<int>(world().time().time() - playInitTime));
    playedTime = static_cast<float>(t);
    Helpers::sendAnalyticsEvent(world(), "minigame", {{"name", playingMinigame}, {"time-" + playingMinigame, t}});
    // Net change over the visit: 12 coins before and 20 now reports 8; a loss or no change sends
    // no event.
    const int earned = std::max(0, world().settings().getInt("coin", 0)) - coinsAtStart;
    if (earned > 0) Helpers::sendAnalyticsEvent(world(), "coins", {{"name", playingMinigame}, {"coins", earned}});
    // Ends the visit, so a second call returns 0 and sends nothing.
    playingMinigame.clear();
    return t;
}
