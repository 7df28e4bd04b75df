/*
 * Turns recorded play events and stored settings into a screen for grown-ups: a bar chart, a
 * legend, a coin total, two switches and a link. Refresh drives it all, and loads the table of
 * days and games first because the chart takes both its scale and its bars from it. Columns and
 * legend keys are copies of templates, remembered so that the next refresh can remove them. The
 * order of gameNames fixes the order inside each table row, and colours and icons are matched to
 * it by index. The toggles change a setting and then redraw only the switches.
 */
#include "game/parental/parents_corner.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.hpp"
#include "engine/base/log.hpp"
#include "engine/base/math.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_image.hpp"
#include "game/audio/music_manager.hpp"
#include "game/localisation/multilanguage_manager.hpp"

namespace Model {

std::string ParentsCorner::configRoot;

// Takes the local calendar date and counts that date's days as if it were UTC. Two neighbouring
// local dates therefore always differ by exactly 1, even when a clock change makes the day between
// them 23 or 25 hours long.
std::int64_t localDayOf(std::int64_t unixSeconds, int* weekday) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    if (weekday) *weekday = local.tm_wday;
    using namespace std::chrono;
    // The tm fields count years from 1900 and months from 0, while chrono wants the real year and
    // months from 1.
    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    return sys_days{date}.time_since_epoch().count();
}

std::vector<std::vector<int>> playSecondsByDay(const engine::AnalyticsService& analytics,
                                               const std::vector<std::string>& games, int days) {
    // Every row gets one zero per game up front, so days without events still have a full row; a
    // negative day count gives an empty table.
    std::vector<std::vector<int>> out(static_cast<std::size_t>(std::max(days, 0)), std::vector<int>(games.size(), 0));
    if (days <= 0) return out;
    const std::int64_t today = localDayOf(analytics.now());
    // A day and a half of slack covers any time zone; the day number decides.
    const std::int64_t since = analytics.now() - (static_cast<std::int64_t>(days) + 1) * 86400 - 43200;
    for (const engine::AnalyticsEvent& e : analytics.events(since, "minigame")) {
        const auto name = e.params.find("name");
        if (name == e.params.end() || !name->is_string()) continue;
        const std::string& game = name->get_ref<const std::string&>();
        const auto slot = std::find(games.begin(), games.end(), game);
        // The play time sits under a key made from the game's own name: an event named "memory"
        // keeps its seconds in "time-memory". Events without a whole number there are skipped.
        const auto time = e.params.find("time-" + game);
        if (slot == games.end() || time == e.params.end() || !time->is_number_integer()) continue;
        const std::int64_t ago = today - localDayOf(e.time);
        // Drops the extra events the wide query lets in, and those dated after today.
        if (ago < 0 || ago >= days) continue;
        // Turns age into a row with the oldest day first: for 7 days, today (0 ago) lands in row 6
        // and 6 days ago in row 0.
        int& cell = out[static_cast<std::size_t>(days - 1 - ago)][static_cast<std::size_t>(slot - games.begin())];
        // Clamped while still 64 bits wide, so the cast to int cannot overflow and a negative time
        // counts as 0; the saturating sum then covers many large events on one day.
        cell = engine::saturatingAdd(cell, static_cast<int>(std::clamp<std::int64_t>(time->get<std::int64_t>(), 0, 1 << 30)));
    }
    return out;
}

int coinsEarned(const engine::AnalyticsService& analytics) {
    int total = 0;
    // The smallest possible start time asks for the whole record, not just the week the chart
    // covers.
    for (const engine::AnalyticsEvent& e : analytics.events(std::numeric_limits<std::int64_t>::min(), "coins")) {
        const auto coins = e.params.find("coins");
        if (coins == e.params.end() || !coins->is_number_integer()) continue;
        total = engine::saturatingAdd(total, static_cast<int>(std::clamp<std::int64_t>(coins->get<std::int64_t>(), 0, 1 << 30)));
    }
    return total;
}

int ParentsCorner::scaleFor(int seconds) {
    // Even numbers, so the half line is a whole number of minutes too.
    static constexpr int kSteps[] = {4, 10, 20, 30, 40, 60, 90, 120, 180, 240, 360, 480, 720, 1440};
    // Picks the first step that holds the time: 600 seconds give 10, 601 give 20, and 0 gives 4,
    // so the scale is never zero when the chart divides by it. Beyond 1440 minutes the last step
    // is kept.
    for (int m : kSteps)
        if (seconds <= m * 60) return m;
    return 1440;
}

namespace {
std::string text(const std::string& id) {
    // Without a language manager the id itself is shown, so labels are never blank for that
    // reason.
    if (auto* manager = MultilanguageManager::instance.get()) return manager->getText(id);
    return id;
}

std::string minutesLabel(int minutes) {
    // Only whole hours are shortened: 120 becomes "2 h", but 90 stays "90 min".
    if (minutes >= 60 && minutes % 60 == 0) return std::to_string(minutes / 60) + " h";
    return std::to_string(minutes) + " min";
}

engine::GameObject* child(engine::GameObject& g, const char* name) {
    engine::Transform* t = g.transform().find(name);
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

int ParentsCorner::secondsOn(int daysAgo, const std::string& game) const {
    // Row 0 is the oldest day, so with 7 rows 0 days ago is row 6. Asking for 7 days ago gives -1
    // and a negative age gives a row past the end; both return 0, as does an unknown game.
    const int row = static_cast<int>(daySeconds.size()) - 1 - daysAgo;
    const auto col = std::find(gameNames.begin(), gameNames.end(), game);
    if (row < 0 || row >= static_cast<int>(daySeconds.size()) || col == gameNames.end()) return 0;
    return daySeconds[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - gameNames.begin())];
}

void ParentsCorner::Refresh() {
    for (engine::GameObject* g : made_) {
        // Gone at the end of the frame; until then the new copies must be the ones found by name.
        g->setName(g->name() + " (old)");
        g->setActive(false);
        world().destroy(g);
    }
    // These pointers must not outlive the destroyed objects, and the drawing calls below fill the
    // list again. Bars are not listed, as they sit inside their column.
    made_.clear();
    const auto* analytics = world().service<engine::AnalyticsService>();
    // Without the service the table is still 7 rows of zeros, one per game, because drawChart
    // indexes each row by game without a size check.
    daySeconds = analytics ? playSecondsByDay(*analytics, gameNames) : std::vector<std::vector<int>>(7, std::vector<int>(gameNames.size(), 0));
    coins = analytics ? coinsEarned(*analytics) : 0;
    if (coinsText) coinsText->setText(std::to_string(coins));
    drawChart();
    drawLegend();
    showSwitches();
    readMoreApps();
}

void ParentsCorner::drawChart() {
    // The busiest day's total, not the longest single game, sets the scale, since the games of a
    // day are stacked in one bar.
    int most = 0;
    for (const auto& day : daySeconds) {
        int sum = 0;
        for (int s : day) sum = engine::saturatingAdd(sum, s);
        most = std::max(most, sum);
    }
    scaleMinutes = scaleFor(most);
    if (scaleText) scaleText->setText(minutesLabel(scaleMinutes));
    if (halfScaleText) halfScaleText->setText(minutesLabel(scaleMinutes / 2));
    // The scale labels and this note are updated before the check for chart and templates, so they
    // stay right even if no bars can be drawn.
    if (emptyNote) emptyNote->setActive(most == 0);
    if (!chart || !dayTemplate || !barTemplate) return;
    const engine::Rect area = chart->rect();
    const int days = static_cast<int>(daySeconds.size());
    const float scaleSeconds = static_cast<float>(scaleMinutes) * 60.f;
    const std::int64_t now = world().service<engine::AnalyticsService>() ? world().service<engine::AnalyticsService>()->now()
                                                                            : static_cast<std::int64_t>(std::time(nullptr));
    for (int d = 0; d < days; ++d) {
        engine::GameObject* column = world().instantiate(*dayTemplate, &chart->gameObject().transform());
        column->setName("Day" + std::to_string(d));
        made_.push_back(column);
        auto& rect = engine::RectTransform::require(*column);
        // Each column takes an equal share of the width through its anchors: with 7 days, column 2
        // spans 2/7 to 3/7. The zero size and position below add nothing to that span.
        rect.setAnchorMin({static_cast<float>(d) / days, 0});
        rect.setAnchorMax({static_cast<float>(d + 1) / days, 1});
        rect.setSizeDelta({0, 0});
        rect.setAnchoredPosition({0, 0});
        // Switched on only after it is placed, so a copy of an inactive template appears already
        // in position.
        column->setActive(true);
        if (engine::GameObject* label = child(*column, "Label"))
            if (auto* t = label->getComponent<engine::Text>()) {
                int weekday = 0;
                // Steps back from now in whole days of 86400 seconds to find the weekday: of 7
                // columns, column 0 goes back 6 days. The last column reads "today" instead.
                localDayOf(now - static_cast<std::int64_t>(days - 1 - d) * 86400, &weekday);
                t->setText(d == days - 1 ? text("day_today") : text("day_" + std::to_string(weekday)));
            }
        engine::GameObject* stack = child(*column, "Stack");
        if (!stack) continue;
        const float width = engine::RectTransform::require(*barTemplate).sizeDelta().x;
        float y = 0;
        for (std::size_t g = 0; g < gameNames.size(); ++g) {
            const int s = daySeconds[static_cast<std::size_t>(d)][g];
            if (s <= 0) continue;
            // Every game played shows, however short: a sliver a finger's edge tall at least.
            const float h = std::max(area.height * static_cast<float>(s) / scaleSeconds, 14.f);
            engine::GameObject* bar = world().instantiate(*barTemplate, &stack->transform());
            bar->setName(gameNames[g]);
            auto& br = engine::RectTransform::require(*bar);
            // Anchors and pivot at the bottom centre let y be the height already used by the bars
            // below, so each piece starts where the last one ended.
            br.setAnchorMin({0.5f, 0});
            br.setAnchorMax({0.5f, 0});
            br.setPivot({0.5f, 0});
            // The height is the game's share of the scale: 600 seconds on a 30 minute scale in an
            // area 600 high give 200, while 30 seconds would give 10 and are raised to 14.
            br.setSizeDelta({width, h});
            br.setAnchoredPosition({0, y});
            if (auto* image = bar->getComponent<engine::UiImage>(); image && g < gameColors.size()) image->color = gameColors[g];
            bar->setActive(true);
            y += h;
        }
    }
}

void ParentsCorner::drawLegend() {
    if (!legend || !legendTemplate) return;
    const int n = static_cast<int>(gameNames.size());
    // With no games the loop does not run, so the divisions by n below never see zero.
    for (int g = 0; g < n; ++g) {
        engine::GameObject* key = world().instantiate(*legendTemplate, &legend->gameObject().transform());
        key->setName("Key-" + gameNames[static_cast<std::size_t>(g)]);
        made_.push_back(key);
        auto& rect = engine::RectTransform::require(*key);
        rect.setAnchorMin({static_cast<float>(g) / n, 0});
        rect.setAnchorMax({static_cast<float>(g + 1) / n, 1});
        rect.setSizeDelta({0, 0});
        rect.setAnchoredPosition({0, 0});
        // Colour and icon lists may be shorter than the name list; a game without an entry keeps
        // the template's look.
        if (engine::GameObject* swatch = child(*key, "Swatch"))
            if (auto* image = swatch->getComponent<engine::UiImage>(); image && static_cast<std::size_t>(g) < gameColors.size())
                image->color = gameColors[static_cast<std::size_t>(g)];
        if (engine::GameObject* icon = child(*key, "Icon"))
            if (auto* image = icon->getComponent<engine::UiImage>(); image && static_cast<std::size_t>(g) < gameIcons.size())
                image->sprite = gameIcons[static_cast<std::size_t>(g)];
        key->setActive(true);
    }
}

void ParentsCorner::showSwitches() {
    auto show = [this](engine::RectTransform* knob, engine::UiImage* track, bool on) {
        if (knob) knob->setAnchoredPosition({on ? knobTravel : -knobTravel, knob->anchoredPosition().y});
        if (track) track->color = on ? switchOn : switchOff;
    };
    auto& settings = world().settings();
    // The defaults decide what a fresh install shows: music counts as on when nothing is stored,
    // and "noads" counts as 0. The second switch shows on when "noads" is 1.
    show(musicKnob.get(), musicTrack.get(), settings.getInt(MusicManager::KEY_MUSIC, 1) == 1);
    show(adsKnob.get(), adsTrack.get(), settings.getInt("noads", 0) == 1);
}

void ParentsCorner::ToggleMusic() {
    const bool on = world().settings().getInt(MusicManager::KEY_MUSIC, 1) == 1;
    // A running music manager is told directly; only without one is the setting written here.
    if (auto* music = MusicManager::instance.get())
        music->enabled(!on);
    else
        world().settings().setInt(MusicManager::KEY_MUSIC, on ? 0 : 1);
    // Reads the setting back instead of using the value above, so the knob shows what is really
    // stored.
    showSwitches();
}

void ParentsCorner::ToggleAds() {
    auto& settings = world().settings();
    settings.setInt("noads", settings.getInt("noads", 0) == 1 ? 0 : 1);
    showSwitches();
}

void ParentsCorner::readMoreApps() {
    // Cleared first, so a missing file, a bad one or a rejected address all end with the link
    // hidden.
    moreAppsUrl.clear();
    const engine::Assets assets = configRoot.empty() ? engine::Assets() : engine::Assets({configRoot});
    if (assets.exists(configFile)) {
        // The last argument makes the parser return a discarded value instead of throwing; an
        // unreadable file becomes empty text and ends the same way.
        const auto json = nlohmann::json::parse(assets.readText(configFile).value_or(""), nullptr, false);
        const auto url = json.is_object() ? json.find("more_apps_url") : json.end();
        if (json.is_discarded() || !json.is_object())
            engine::log::warning("Parents' corner: ", configFile, " is not a JSON object; the more-apps link is hidden");
        else if (url != json.end() && url->is_string()) {
            const std::string& u = url->get_ref<const std::string&>();
            // Only a web page: anything else in the file must not make the device open it.
            if (u.starts_with("https://") || u.starts_with("http://"))
                moreAppsUrl = u;
            else
                engine::log::warning("Parents' corner: \"more_apps_url\" is not a web address: ", u);
        }
    }
    if (moreApps) moreApps->setActive(!moreAppsUrl.empty());
}

void ParentsCorner::OpenMoreApps() {
    // The call can also arrive through the registered operation while the button is hidden, so the
    // address is checked again here.
    if (moreAppsUrl.empty()) return;
    if (auto* device = world().service<engine::DeviceServices>()) {
        if (!device->openUrl(moreAppsUrl)) engine::log::info("Parents' corner: the page could not be opened");
        return;
    }
    engine::log::info("Parents' corner: no device services to open ", moreAppsUrl);
}

}  // namespace Model

namespace game {

void registerParentsCorner(engine::TypeRegistry& registry) {
    using C = Model::ParentsCorner;
    registry.add<C>("ParentsCorner")
        .field("gameNames", &C::gameNames)
        .field("gameColors", &C::gameColors)
        .field("gameIcons", &C::gameIcons)
        .field("chart", &C::chart)
        .field("dayTemplate", &C::dayTemplate)
        .field("barTemplate", &C::barTemplate)
        .field("legend", &C::legend)
        .field("legendTemplate", &C::legendTemplate)
        .field("scaleText", &C::scaleText)
        .field("halfScaleText", &C::halfScaleText)
        .field("emptyNote", &C::emptyNote)
        .field("coinsText", &C::coinsText)
        .field("musicKnob", &C::musicKnob)
        .field("musicTrack", &C::musicTrack)
        .field("adsKnob", &C::adsKnob)
        .field("adsTrack", &C::adsTrack)
        .field("moreApps", &C::moreApps)
        .field("configFile", &C::configFile)
        .field("knobTravel", &C::knobTravel)
        .field("switchOn", &C::switchOn)
        .field("switchOff", &C::switchOff)
        .field("coins", &C::coins)
        .field("scaleMinutes", &C::scaleMinutes)
        .field("moreAppsUrl", &C::moreAppsUrl)
        .staticField("configRoot", &C::configRoot)
        .op("Refresh", &C::Refresh)
        .op("ToggleMusic", &C::ToggleMusic)
        .op("ToggleAds", &C::ToggleAds)
        .op("OpenMoreApps", &C::OpenMoreApps)
        .op("secondsOn", 2, [](C& c, const std::vector<engine::Json>& a, engine::ReferenceResolver*) {
            // Arguments come as JSON, days ago first and then the game's name; a missing or
            // wrongly typed one throws.
            return engine::Json(c.secondsOn(a.at(0).get<int>(), a.at(1).get<std::string>()));
        });
}

}  // namespace game
