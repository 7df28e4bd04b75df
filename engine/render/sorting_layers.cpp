#include "engine/render/sorting_layers.hpp"

#include <array>
#include <set>

#include "engine/base/log.hpp"

namespace engine::sorting_layers {
namespace {
const std::array<std::string, 9> kNames{"Default", "Background", "Middleground", "Foreground", "Pet",
                                        "Items",   "FX",         "UI",           "FrontUI"};
}

std::span<const std::string> names() { return kNames; }

int find(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<int>(i);
    return -1;
}

int indexOf(std::string_view name) {
    const int i = find(name);
    if (i >= 0) return i;
    // Scene data is the usual source of a bad name; one line per name is enough to find it.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second)
        log::warning("sorting layer \"", name, "\" does not exist; using Default");
    return 0;
}

const std::string& nameOf(int index) {
    if (index < 0 || index >= static_cast<int>(kNames.size())) return kNames[0];
    return kNames[static_cast<std::size_t>(index)];
}

}  // namespace engine::sorting_layers
