#pragma once
// The parents' corner, behind the parental gate: how long each minigame was played on each of
// the last 7 days (a stacked bar chart), the coins earned, switches for the music and the ads,
// the language and the more-apps link. Everything it shows comes from the events recorded on
// the device; nothing is fetched.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class RectTransform;
class Text;
class UiImage;
class AnalyticsService;
}  // namespace engine

namespace Model {

/// Seconds played per day and minigame over the last `days` local days, from the "minigame"
/// events; row 0 is the oldest day, the last row today. Games outside `games` are left out.
std::vector<std::vector<int>> playSecondsByDay(const engine::AnalyticsService& analytics,
                                               const std::vector<std::string>& games, int days = 7);
/// Every coin the "coins" events record.
int coinsEarned(const engine::AnalyticsService& analytics);
/// The day's number (days since 1970-01-01) of a wall-clock time in local time, and its weekday (0 Sunday).
std::int64_t localDayOf(std::int64_t unixSeconds, int* weekday = nullptr);

class ParentsCorner : public engine::Behaviour {
public:
    // Scene data: one entry per minigame, in the chart's stacking order.
    std::vector<std::string> gameNames;
    std::vector<engine::Color> gameColors;
    std::vector<std::string> gameIcons;
    /// The plot area; a column per day is made in it from dayTemplate (children "Stack", "Label").
    engine::Ref<engine::RectTransform> chart;
    engine::Ref<engine::GameObject> dayTemplate;
    /// One coloured piece of a bar (an Image).
    engine::Ref<engine::GameObject> barTemplate;
    /// The key under the chart: one legendTemplate (children "Swatch", "Icon") per game.
    engine::Ref<engine::RectTransform> legend;
    engine::Ref<engine::GameObject> legendTemplate;
    /// The top line of the scale ("30 min") and the half line.
    engine::Ref<engine::Text> scaleText;
    engine::Ref<engine::Text> halfScaleText;
    /// Shown instead of bars when nothing was played this week.
    engine::Ref<engine::GameObject> emptyNote;
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::RectTransform> musicKnob;
    engine::Ref<engine::UiImage> musicTrack;
    engine::Ref<engine::RectTransform> adsKnob;
    engine::Ref<engine::UiImage> adsTrack;
    engine::Ref<engine::GameObject> moreApps;
    /// The deployment configuration holding "more_apps_url".
    std::string configFile = "ads/config.json";
    /// Where configFile is looked up; "" = the game's data folders.
    static std::string configRoot;
    float knobTravel = 42;
    engine::Color switchOn{0.494f, 0.851f, 0.341f, 1};   // #7ED957
    engine::Color switchOff{0.792f, 0.761f, 0.812f, 1};  // soft grey-lilac

    // Run-time state
    std::vector<std::vector<int>> daySeconds;
    int coins = 0;
    /// Minutes at the top of the scale.
    int scaleMinutes = 0;
    std::string moreAppsUrl;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void onEnable() override { Refresh(); }

    /// Reads the events and settings again and redraws everything.
    void Refresh();
    void ToggleMusic();
    void ToggleAds();
    /// Opens the more-apps page (the corner itself sits behind the gate).
    void OpenMoreApps();
    /// Seconds of `game` played `daysAgo` days ago (0 today), as the chart shows them.
    [[nodiscard]] int secondsOn(int daysAgo, const std::string& game) const;

    /// The smallest round number of minutes that holds `seconds`.
    static int scaleFor(int seconds);

private:
    void drawChart();
    void drawLegend();
    void showSwitches();
    void readMoreApps();
    std::vector<engine::GameObject*> made_;
};

}  // namespace Model

namespace game {
void registerParentsCorner(engine::TypeRegistry& registry);
}
