#pragma once
// The play analytics: which minigame runs since when, the menu keys reset at each launch, and
// the "minigame" event with the seconds played, recorded on the device by the engine's
// analytics service. One per run, on "[PlumwickAnalytics]", surviving scene loads.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "game/shell/outside_services.hpp"

namespace engine {
class World;
}

class PlumwickAnalytics : public engine::Behaviour, public PlayingGameAnalytics {
public:
    static engine::Ref<PlumwickAnalytics> instance;
    /// The application's product name, of which menu_orden_tag is made.
    static std::string productName;

    std::string playingMinigame;
    float playInitTime = 0;
    float playedTime = 0;
    std::string menu_orden_tag;
    int _interstitial_counter = 0;
    float _interstitial_freq = 0;
    std::string _menu_order;
    /// The balance when the game started, so the visit's earnings can be recorded with it.
    int coinsAtStart = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    /// Makes "[PlumwickAnalytics]" when there is no instance yet.
    static void Init();
    void SetPlayingGame(const std::string& minigameName, float initTime) override;
    /// Records the visit of the game set by SetPlayingGame and returns its whole seconds; 0 and
    /// nothing recorded when no game is being played.
    int SavePlayedTime();

    /// "menu_order_" + the name without spaces, lower-cased.
    static std::string menuOrderTag(std::string_view product);
};

namespace Helpers {
/// Records a custom event through the engine's analytics service (logged when there is none).
void sendAnalyticsEvent(engine::World& world, std::string_view name, const engine::Json& params);
}  // namespace Helpers
