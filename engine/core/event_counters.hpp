#pragma once
// Counts of things that happened ("sound:coin", "vibrate", "scene:Home", "url", ...), so QA
// scripts and tests can ask how often something happened.
#include <map>
#include <string>
#include <string_view>

namespace engine {

class EventCounters {
public:
    void count(std::string_view kind) { ++counts_[std::string(kind)]; }
    [[nodiscard]] int get(std::string_view kind) const {
        auto it = counts_.find(std::string(kind));
        return it == counts_.end() ? 0 : it->second;
    }
    void clear() { counts_.clear(); }
    [[nodiscard]] const std::map<std::string, int>& all() const { return counts_; }

private:
    std::map<std::string, int> counts_;
};

}  // namespace engine
