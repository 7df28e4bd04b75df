#pragma once
// A funnel: named steps sent as one custom event each, in order and at most once across runs;
// the index of the last step sent is kept in the settings store under `key`.
#include <string>
#include <vector>

namespace engine {
class World;
}

class AnalyticsSequence {
public:
    std::string eventName;
    std::string key;
    std::vector<std::string> events;
    short state = -1;

    /// Reads the progress stored under `key` (-1 when absent) from `world` (the current one by default).
    AnalyticsSequence(std::string eventName, std::string key, engine::World* world = nullptr);

    void setEvents(std::vector<std::string> steps) { events = std::move(steps); }
    /// Sends every step of that name that is next in line.
    void saveNextEvent(const std::string& name);
    /// Sends step `index` when it is the next one; otherwise nothing happens.
    void saveNextEvent(int index);

private:
    engine::World* world_;
};
