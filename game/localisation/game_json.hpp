#pragma once
// A small loader for JSON resources in the common {version, name, elements} frame. A path that
// names no resource, or a damaged one, leaves an empty frame and a log line.
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "game/localisation/json_frames.hpp"
#include "game/localisation/localisation_assets.hpp"

namespace Model {

template <typename T>
class GameJSON {
public:
    /// `path` like "Game/levels.json": the resource is the path with ".json" removed.
    explicit GameJSON(std::string path) {
        std::string name = std::move(path);
        if (name.ends_with(".json")) name.resize(name.size() - 5);
        const auto text = localisationAssets().readText(name);
        if (!text) return;
        dataText_ = *text;
        std::vector<std::string> errors;
        readJsonTable(dataText_, name, frame_, errors);
        for (const auto& e : errors) engine::log::warning(e);
    }

    [[nodiscard]] const std::string& getName() const { return frame_.name; }
    [[nodiscard]] const std::string& getVersion() const { return frame_.version; }
    [[nodiscard]] const std::vector<T>& getElements() const { return frame_.elements; }
    /// The element, or nullptr past the end.
    [[nodiscard]] const T* getElement(int index) const {
        if (index < 0 || index >= static_cast<int>(frame_.elements.size())) return nullptr;
        return &frame_.elements[static_cast<std::size_t>(index)];
    }
    void print() const { engine::log::info(dataText_); }

private:
    std::string dataText_;
    GeneralJsonFrame<T> frame_;
};

}  // namespace Model
