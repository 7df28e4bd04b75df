#include "game/localisation/json_frames.hpp"

namespace Model {

bool JsonReader::parse(std::string_view text, nlohmann::json& out) {
    // Parsed with exceptions so the message says where it broke; a number too large for a double
    // is an error of its own kind, so every kind of the library's errors is caught.
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        error(std::string("malformed JSON: ") + e.what());
        return false;
    }
    if (!out.is_object()) {
        error("the table must be one JSON object");
        return false;
    }
    return true;
}

std::string JsonReader::place() const {
    std::string p;
    for (const auto& part : path_) {
        if (!p.empty() && part.front() != '[') p += '.';
        p += part;
    }
    return p.empty() ? p : p + ": ";
}

void JsonReader::read(const nlohmann::json& obj, const char* key, std::string& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (it->is_string()) {
        out = it->get<std::string>();
        return;
    }
    path_.push_back(key);
    error("expected a string");
    path_.pop_back();
}

void JsonReader::read(const nlohmann::json& obj, const char* key, std::vector<std::string>& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    path_.push_back(key);
    if (!it->is_array()) {
        error("expected a list of strings");
    } else {
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& item = (*it)[i];
            if (item.is_string()) {
                out.push_back(item.get<std::string>());
            } else {
                // Kept as an empty text so the indexes after it still mean what the file says.
                out.emplace_back();
                path_.push_back("[" + std::to_string(i) + "]");
                error("expected a string");
                path_.pop_back();
            }
        }
    }
    path_.pop_back();
}

void readJson(const nlohmann::json& j, StringsGroup& out, JsonReader& r) {
    r.read(j, "nameID", out.nameID);
    r.read(j, "strings", out.strings);
}
void readJson(const nlohmann::json& j, LanguageStringJsonFrame& out, JsonReader& r) {
    r.read(j, "language", out.language);
    r.read(j, "stringsGroups", out.stringsGroups);
}
void readJson(const nlohmann::json& j, MultilanguagesStringJsonFrame& out, JsonReader& r) {
    r.read(j, "name", out.name);
    r.read(j, "laguages", out.laguages);
}
void readJson(const nlohmann::json& j, SoundsGroup& out, JsonReader& r) {
    r.read(j, "nameID", out.nameID);
    r.read(j, "paths", out.paths);
}
void readJson(const nlohmann::json& j, MultilanguageSoundJsonFrame& out, JsonReader& r) {
    r.read(j, "name", out.name);
    r.read(j, "groupSounds", out.groupSounds);
}

}  // namespace Model
