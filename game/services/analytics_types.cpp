/*
 * Describes the play analytics component to the type registry, with its fields, statics and two
 * operations, and then registers the parents' corner. One operation needs a lambda to unpack its
 * JSON arguments; the other is bound directly.
 */
#include "game/services/analytics_types.hpp"

#include "game/parental/parents_corner.hpp"
#include "game/services/plumwick_analytics.hpp"

namespace game {

void registerAnalytics(engine::TypeRegistry& registry) {
    using P = PlumwickAnalytics;
    registry.add<P>("PlumwickAnalytics")
        .field("playingMinigame", &P::playingMinigame)
        .field("playInitTime", &P::playInitTime)
        .field("playedTime", &P::playedTime)
        .field("menu_orden_tag", &P::menu_orden_tag)
        .field("_interstitial_counter", &P::_interstitial_counter)
        .field("_interstitial_freq", &P::_interstitial_freq)
        .field("_menu_order", &P::_menu_order)
        .field("coinsAtStart", &P::coinsAtStart)
        .staticField("instance", &P::instance)
        .staticField("productName", &P::productName)
        .op("SetPlayingGame", 2,
            [](P& p, const std::vector<engine::Json>& a, engine::ReferenceResolver*) {
                // Argument 0 must be a string and argument 1 a number; a short list or a wrong
                // type throws.
                p.SetPlayingGame(a.at(0).get<std::string>(), a.at(1).get<float>());
                return engine::Json();
            })
        .op("SavePlayedTime", &P::SavePlayedTime);
    registerParentsCorner(registry);
}

}  // namespace game
