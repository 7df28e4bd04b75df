/*
 * Loads a table of strings and a table of voice clips from JSON and answers lookups by group name
 * and index. Init builds a single instance whose constructor reads and parses the table, logs the
 * parse errors and notes the group names. The voice side then works out a file for each cell but
 * reads no samples until getSound first needs them. A lookup asks currentLanguage again, so a
 * language switch takes effect on the next call with nothing reloaded. Callers need Init before
 * they use an instance, and a pointer to it is void after shutdown.
 */
#include "game/localisation/multilanguage_strings.hpp"

#include <algorithm>
#include <array>

#include "engine/base/log.hpp"
#include "game/localisation/localisation_assets.hpp"
#include "game/localisation/multilanguage_manager.hpp"

namespace Model {

std::unique_ptr<MultilanguageStrings> MultilanguageStrings::instance;
std::unique_ptr<MultilanguageSounds> MultilanguageSounds::instance;
const std::vector<std::string> MultilanguageSounds::languages{"ENG", "SPA", "POR"};

int findGroup(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// LANG is passed on without a range check, which is why currentBlock and getSound each test it
// against their own table.
int currentLanguage() {
    auto* manager = MultilanguageManager::instance.get();
    return manager ? manager->LANG : MultilanguageManager::ENG;
}

// ------------------------------------------------------------------ strings

void MultilanguageStrings::Init() {
    if (!instance) instance.reset(new MultilanguageStrings());
}

void MultilanguageStrings::shutdown() { instance.reset(); }

// A missing table still leaves a usable instance with an empty json, for which getText returns
// empty strings. Init does not try the file again until shutdown has dropped that instance.
MultilanguageStrings::MultilanguageStrings() {
    const auto found = readLocalisedResource("multilanguage-strings", ".json");
    if (!found) return;
    dataText = found->text;
    std::vector<std::string> errors;
    readJsonTable(dataText, found->name, json, errors);
    for (const auto& e : errors) engine::log::warning(e);
    // hashNames keeps the group order of the language that is current at load. getText refreshes
    // textData but not this list, and searches the names of the block it reads.
    if (const LanguageStringJsonFrame* block = currentBlock()) {
        textData = *block;
        for (const auto& g : textData.stringsGroups) hashNames.push_back(g.nameID);
    }
}

const LanguageStringJsonFrame* MultilanguageStrings::currentBlock() {
    if (json.laguages.empty()) return nullptr;
    const int lang = currentLanguage();
    // The pointer leads into json, so it holds only while json is left unchanged. With three
    // blocks, 2 gives the last one, while 3 or -1 falls through to the first.
    if (lang >= 0 && lang < static_cast<int>(json.laguages.size())) return &json.laguages[static_cast<std::size_t>(lang)];
    engine::log::warning("strings table has no language ", lang, "; reading English");
    return &json.laguages.front();
}

std::string MultilanguageStrings::getText(const std::string& name, int index) {
    const LanguageStringJsonFrame* block = currentBlock();
    if (!block) {
        engine::log::warning("strings table is empty: no text for ", name, "[", index, "]");
        return {};
    }
    textData = *block;
    // Looked up by name in this block, so a block that lists its groups in another order still works.
    std::vector<std::string> names;
    for (const auto& g : block->stringsGroups) names.push_back(g.nameID);
    const int group = findGroup(names, name);
    if (group < 0) {
        engine::log::warning("strings group \"", name, "\" not found in language ", currentLanguage());
        return {};
    }
    const auto& strings = block->stringsGroups[static_cast<std::size_t>(group)].strings;
    // The size is cast to int because a negative index compared with an unsigned size would turn
    // into a huge number. With nine texts, 8 is the last index that passes.
    if (index < 0 || index >= static_cast<int>(strings.size())) {
        engine::log::warning("strings group \"", name, "\" has ", strings.size(), " texts; no index ", index);
        return {};
    }
    return strings[static_cast<std::size_t>(index)];
}

// ------------------------------------------------------------------ voice clips

void MultilanguageSounds::Init() {
    if (!instance) instance.reset(new MultilanguageSounds());
}

void MultilanguageSounds::shutdown() { instance.reset(); }

MultilanguageSounds::MultilanguageSounds() {
    const auto found = readLocalisedResource("multilanguage-sounds", ".json");
    if (!found) return;
    // sourcePath has to be set before loadClips, which puts it in front of each clip path.
    sourcePath = found->source;
    dataText = found->text;
    std::vector<std::string> errors;
    readJsonTable(dataText, found->name, json, errors);
    for (const auto& e : errors) engine::log::warning(e);
    // The names go in the order of json.groupSounds, so the position findGroup returns also picks
    // the group in sounds.
    for (const auto& g : json.groupSounds) hashKeys.push_back(g.nameID);
    loadClips();
}

void MultilanguageSounds::loadClips() {
    std::size_t depth = 0;
    // Each row gets the length of the longest group. With groups of 3 and 5 paths both have 5
    // cells per language, and the last two of the shorter group keep no file.
    for (const auto& g : json.groupSounds) depth = std::max(depth, g.paths.size());
    sounds.assign(json.groupSounds.size(), std::vector<std::vector<Cell>>(languages.size(), std::vector<Cell>(depth)));
    const std::array<std::string_view, 1> wav{".wav"};
    for (std::size_t i = 0; i < json.groupSounds.size(); ++i) {
        const auto& group = json.groupSounds[i];
        for (std::size_t j = 0; j < languages.size(); ++j) {
            for (std::size_t k = 0; k < group.paths.size(); ++k) {
                const std::string& entry = group.paths[k];
                std::string file = entry;
                if (entry.find('|') != std::string::npos) {
                    // One name per language; a language without its part gets no clip.
                    std::size_t start = 0;
                    // Steps past j separators. For "a.wav|b.wav|c.wav" and j = 2, start goes 0, 6,
                    // 12; for "a.wav|b.wav" it goes 0, 6, npos, and the language is reported as
                    // having no part.
                    for (std::size_t part = 0; part < j && start != std::string::npos; ++part) {
                        start = entry.find('|', start);
                        if (start != std::string::npos) ++start;
                    }
                    if (start == std::string::npos) {
                        engine::log::warning("voice clip \"", group.nameID, "\" path ", k, " has no part for ", languages[j]);
                        continue;
                    }
                    // For the last part the search gives npos, and the oversized length makes
                    // substr run to the end of the entry.
                    file = entry.substr(start, entry.find('|', start) - start);
                }
                // An empty part, as Spanish has in "a.wav||c.wav", leaves the cell without a clip
                // and logs nothing.
                if (file.empty()) continue;
                const std::string path = sourcePath + PATH + languages[j] + "/" + file;
                const auto resolved = localisationAssets().resolvePath(path, wav);
                if (!resolved) continue;  // the lookup logged it; the cell stays empty
                sounds[i][j][k].file = resolved->string();
            }
        }
    }
}

engine::ClipPtr MultilanguageSounds::getSound(const std::string& name, int index) {
    const int group = findGroup(hashKeys, name);
    if (group < 0) {
        engine::log::warning("voice clip group \"", name, "\" not found");
        return nullptr;
    }
    int lang = currentLanguage();
    // sounds has one row per entry of languages, so an index outside that range must be replaced
    // before it is used.
    if (lang < 0 || lang >= static_cast<int>(languages.size())) lang = MultilanguageManager::ENG;
    auto& cells = sounds[static_cast<std::size_t>(group)][static_cast<std::size_t>(lang)];
    if (index < 0 || index >= static_cast<int>(cells.size())) {
        engine::log::warning("voice clip group \"", name, "\" has no index ", index);
        return nullptr;
    }
    Cell& cell = cells[static_cast<std::size_t>(index)];
    if (!cell.read && !cell.file.empty()) {
        cell.read = true;  // a file that does not load logs once, then gives no clip
        engine::ClipPtr clip = engine::loadWav(cell.file);
        // A clip without samples is dropped, so callers get nullptr for it just as for a failed
        // load. A good one stays in the cell, and later calls return the same clip.
        if (clip && !clip->empty()) cell.clip = std::move(clip);
    }
    return cell.clip;
}

void MultilanguageSounds::print() const { engine::log::info(dataText); }

}  // namespace Model
