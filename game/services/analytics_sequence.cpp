/*
 * Moves a funnel forward one step at a time, restoring its position from the settings and storing
 * it after each send.
 */
#include "game/services/analytics_sequence.hpp"

#include "engine/core/world.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/services/plumwick_analytics.hpp"

AnalyticsSequence::AnalyticsSequence(std::string eventName_, std::string key_, engine::World* world)
    : eventName(std::move(eventName_)), key(std::move(key_)), world_(world ? world : engine::World::current()) {
    if (world_) state = static_cast<short>(world_->settings().getInt(key, -1));
}

void AnalyticsSequence::saveNextEvent(const std::string& name) {
    // The loop goes on after a match, so a name listed twice in a row sends both steps.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == name) saveNextEvent(static_cast<int>(i));
}

void AnalyticsSequence::saveNextEvent(int index) {
    // With state 1 only index 2 passes; repeated and skipped steps are dropped.
    if (!world_ || index != state + 1 || index < 0 || index >= static_cast<int>(events.size())) return;
    Helpers::sendAnalyticsEvent(*world_, eventName, {{key, events[static_cast<std::size_t>(index)]}});
    world_->settings().setInt(key, index);
    state = static_cast<short>(index);
}
