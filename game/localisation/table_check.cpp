/*
 * Checks the localisation tables and gathers a message for each problem instead of stopping at the
 * first. The text table is parsed first because later steps lean on it: the label ids found in
 * scene and template files are looked up in its first language, and the strings table is measured
 * against its number of languages. The voice table only has to parse. Messages from the parsers
 * and from the checks here end up in the same list, in the order of the steps.
 */
#include "game/localisation/table_check.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "game/localisation/json_frames.hpp"
#include "game/localisation/localisation_assets.hpp"
#include "game/localisation/text_table.hpp"

namespace game {
namespace {

/// Label ids in one scene or template file: MultilanguageText components and "set" overrides.
void collectLabelIds(const nlohmann::json& j, std::set<std::string>& ids) {
    // Walks the whole document, since a label can sit at any depth. An id counts in two shapes: an
    // object of type "MultilanguageText" with a nameID, or an object under a key such as
    // "Title#MultilanguageText" that holds one. Plain values match neither branch and end the
    // recursion.
    if (j.is_object()) {
        const auto type = j.find("type");
        const auto id = j.find("nameID");
        // The is_string test matters because get<std::string> throws on other types, and the
        // caller runs this function outside its try block.
        if (type != j.end() && *type == "MultilanguageText" && id != j.end() && id->is_string())
            ids.insert(id->get<std::string>());
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key().ends_with("#MultilanguageText") && it->is_object()) {
                const auto over = it->find("nameID");
                if (over != it->end() && over->is_string()) ids.insert(over->get<std::string>());
            }
            collectLabelIds(*it, ids);
        }
    } else if (j.is_array()) {
        for (const auto& item : j) collectLabelIds(item, ids);
    }
}

}  // namespace

std::vector<std::string> validateLocalisationTables(const std::filesystem::path& dataDir) {
    std::vector<std::string> out;
    constexpr const char* kLanguageNames[] = {"English", "Spanish", "Portuguese"};
    // An index past the three known names is shown as a number, so a fourth block is reported as
    // 3.
    auto languageName = [&](std::size_t i) { return i < 3 ? std::string(kLanguageNames[i]) : std::to_string(i); };

    // Text table.
    Model::TextTable text;
    if (const auto found = Model::readLocalisedResource("multilanguage-text", ".xml")) {
        text = Model::parseTextTable(found->text, found->name);
        out.insert(out.end(), text.errors.begin(), text.errors.end());
        if (!text.languages.empty()) {
            const auto& english = text.languages.front();
            // The comparison goes one way: an id of the first block must exist in the others, but
            // an id found only in a later block is not reported. If block 1 lacks an id, the line
            // names <language> 1 (Spanish).
            for (std::size_t i = 1; i < text.languages.size(); ++i)
                for (const auto& [id, value] : english)
                    if (!text.languages[i].contains(id))
                        out.push_back(found->name + ": <language> " + std::to_string(i) + " (" + languageName(i) +
                                      ") has no <" + id + ">");
        }
        if (text.languages.size() < 3)
            out.push_back(found->name + ": " + std::to_string(text.languages.size()) +
                          " <language> blocks; the game needs English, Spanish and Portuguese");
    } else {
        out.push_back("Game/multilanguage-text.xml: missing");
    }

    // Label ids the scenes use.
    if (!text.languages.empty()) {
        // Without a language block, front() would have nothing to refer to. The error code makes a
        // folder that cannot be opened look empty instead of throwing.
        std::error_code ec;
        for (const char* folder : {"scenes", "templates"}) {
            for (const auto& entry : std::filesystem::directory_iterator(dataDir / folder, ec)) {
                if (entry.path().extension() != ".json") continue;
                std::ifstream in(entry.path());
                nlohmann::json doc;
                try {
                    doc = nlohmann::json::parse(in);
                } catch (const nlohmann::json::exception&) {
                    continue;  // the scene loader reports it
                }
                // A fresh set for each file, so an id used by ten labels in one scene gives one
                // line, while a second scene using it gets its own.
                std::set<std::string> ids;
                collectLabelIds(doc, ids);
                for (const auto& id : ids)
                    if (!text.languages.front().contains(id))
                        out.push_back(std::string(folder) + "/" + entry.path().filename().string() + ": label id \"" +
                                      id + "\" is not in the text table");
            }
        }
    }

    // Strings table.
    if (const auto found = Model::readLocalisedResource("multilanguage-strings", ".json")) {
        Model::MultilanguagesStringJsonFrame strings;
        Model::readJsonTable(found->text, found->name, strings, out);
        for (std::size_t i = 0; i < strings.laguages.size(); ++i) {
            const auto& groups = strings.laguages[i].stringsGroups;
            const auto numbers = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.nameID == "numbers"; });
            // The words for 0 to 8 are nine entries, so eight are too few. The end test has to
            // come first because numbers cannot be dereferenced when the group is absent.
            if (numbers == groups.end() || numbers->strings.size() < 9)
                out.push_back(found->name + ": laguages[" + std::to_string(i) +
                              "]: the parental gate needs a group \"numbers\" with the words for 0 to 8");
        }
        // Only a shortage is reported: two blocks against three texts languages give a line, four
        // against three do not. If the text table could not be read its count is 0 and nothing is
        // added.
        if (strings.laguages.size() < text.languages.size())
            out.push_back(found->name + ": " + std::to_string(strings.laguages.size()) + " languages, the text table has " +
                          std::to_string(text.languages.size()));
    } else {
        out.push_back("Game/multilanguage-strings.json: missing");
    }

    // Voice-clip table (the clips themselves are cooked at build time).
    if (const auto found = Model::readLocalisedResource("multilanguage-sounds", ".json")) {
        // Parsed only for the errors it adds to out; the filled frame is thrown away.
        Model::MultilanguageSoundJsonFrame sounds;
        Model::readJsonTable(found->text, found->name, sounds, out);
    } else {
        out.push_back("Game/multilanguage-sounds.json: missing");
    }
    return out;
}

}  // namespace game
