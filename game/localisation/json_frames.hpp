#pragma once
// The JSON resource tables: groups of strings per language, groups of voice clips, and the
// generic {version, name, elements} frame. Field names are matched exactly ("laguages" is spelled
// so in the format) and keys that are absent leave their field empty. Reading never throws: a
// value of the wrong kind is skipped and listed with the file and its place in the document.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Model {

struct StringsGroup {
    std::string nameID;
    std::vector<std::string> strings;
};
struct LanguageStringJsonFrame {
    std::string language;
    std::vector<StringsGroup> stringsGroups;
};
struct MultilanguagesStringJsonFrame {
    std::string name;
    std::vector<LanguageStringJsonFrame> laguages;
};

struct SoundsGroup {
    std::string nameID;
    std::vector<std::string> paths;
};
struct MultilanguageSoundJsonFrame {
    std::string name;
    std::vector<SoundsGroup> groupSounds;
};

/// What the generic loader reads; T is read from each element with `readJson(json, T&, reader)`.
template <typename T>
struct GeneralJsonFrame {
    std::string version;
    std::string name;
    std::vector<T> elements;
};

/// Walks a parsed document and collects what does not fit, with its place ("laguages[1].strings[2]").
class JsonReader {
public:
    explicit JsonReader(std::string where) : where_(std::move(where)) {}
    /// Parses the text; false (and an error) when it is not JSON or not an object.
    bool parse(std::string_view text, nlohmann::json& out);

    void read(const nlohmann::json& obj, const char* key, std::string& out);
    void read(const nlohmann::json& obj, const char* key, std::vector<std::string>& out);
    template <typename T>
    void read(const nlohmann::json& obj, const char* key, std::vector<T>& out);

    void error(const std::string& message) { errors.push_back(where_ + ": " + place() + message); }
    std::vector<std::string> errors;

private:
    std::string place() const;
    std::string where_;
    std::vector<std::string> path_;
};

void readJson(const nlohmann::json& j, StringsGroup& out, JsonReader& r);
void readJson(const nlohmann::json& j, LanguageStringJsonFrame& out, JsonReader& r);
void readJson(const nlohmann::json& j, MultilanguagesStringJsonFrame& out, JsonReader& r);
void readJson(const nlohmann::json& j, SoundsGroup& out, JsonReader& r);
void readJson(const nlohmann::json& j, MultilanguageSoundJsonFrame& out, JsonReader& r);
template <typename T>
void readJson(const nlohmann::json& j, GeneralJsonFrame<T>& out, JsonReader& r) {
    r.read(j, "version", out.version);
    r.read(j, "name", out.name);
    r.read(j, "elements", out.elements);
}

template <typename T>
void JsonReader::read(const nlohmann::json& obj, const char* key, std::vector<T>& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    path_.push_back(key);
    if (!it->is_array()) {
        error("expected a list");
    } else {
        for (std::size_t i = 0; i < it->size(); ++i) {
            path_.push_back("[" + std::to_string(i) + "]");
            const nlohmann::json& item = (*it)[i];
            if (item.is_object()) {
                readJson(item, out.emplace_back(), *this);
            } else {
                error("expected an object");
            }
            path_.pop_back();
        }
    }
    path_.pop_back();
}

/// Reads a whole table from its text; false when the text is not a JSON object at all.
template <typename T>
bool readJsonTable(std::string_view text, std::string where, T& out, std::vector<std::string>& errors) {
    JsonReader reader(std::move(where));
    nlohmann::json doc;
    const bool ok = reader.parse(text, doc);
    if (ok) readJson(doc, out, reader);
    errors.insert(errors.end(), reader.errors.begin(), reader.errors.end());
    return ok;
}

}  // namespace Model
