/*
 * Maps names to sound definitions, music tracks and WAV paths, and turns an entry into samples
 * when it is first asked for. Loading only parses and fills the map; get() then tries the cached
 * clip, the cooked file and a fresh render, in that order. cook() walks the same map to write the
 * files that get() can read later. Both sides depend on the key stored with each definition at
 * load time, which ties a cooked file to the text it came from.
 */
#include "engine/audio/clip_library.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/cooked_clip.hpp"
#include "engine/base/log.hpp"

namespace engine {
namespace fs = std::filesystem;

ClipLibrary::ClipLibrary(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate) {}

// Decides who owns a name. A WAV takes the place of a definition, cached clip and failure mark
// included, while in any other clash the first entry stays. The result is true only for a new
// name, so the callers' totals count names and not files.
bool ClipLibrary::add(const std::string& name, Entry entry, const std::string& where) {
    auto it = entries_.find(name);
    if (it != entries_.end()) {
        if (entry.kind == Entry::Kind::Wav && it->second.kind != Entry::Kind::Wav) {
            it->second = std::move(entry);
            return false;  // replaced, not added
        }
        log::warning("audio: ", where, ": '", name, "' is defined twice; the first one is kept");
        return false;
    }
    entries_.emplace(name, std::move(entry));
    return true;
}

int ClipLibrary::addSoundsJson(const std::string& text, const std::string& where) {
    // With exceptions switched off, broken text yields a discarded value, which addSounds() tests
    // for and reports.
    return addSounds(nlohmann::json::parse(text, nullptr, false), where);
}

int ClipLibrary::addSounds(const nlohmann::json& j, const std::string& where) {
    if (j.is_discarded() || !j.is_object()) {
        log::warning("audio: ", where, ": not valid JSON");
        return 0;
    }
    auto sounds = j.find("sounds");
    if (sounds == j.end() || !sounds->is_object()) {
        log::warning("audio: ", where, ": expected an object \"sounds\"");
        return 0;
    }
    int added = 0;
    for (auto it = sounds->begin(); it != sounds->end(); ++it) {
        // The key is made from the parsed entry written out again, so changes of spacing or member
        // order in the file do not make cooked clips stale.
        const std::string text = it.value().dump();
        // One entry can yield several definitions. They share the same text, and the name mixed
        // into the key keeps them apart.
        for (auto& def : parseSoundEntry(it.key(), it.value(), where)) {
            Entry e;
            e.kind = Entry::Kind::Sound;
            std::string name = def.name;
            e.key = clipDefinitionKey(name, text, sampleRate_);
            e.sound = std::move(def);
            // The name was copied out above because `def` has already been moved into the entry.
            added += add(name, std::move(e), where) ? 1 : 0;
        }
    }
    return added;
}

int ClipLibrary::loadFolder(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> files;
    // The error_code forms do not throw; an error ends the loop and is reported below, and then
    // nothing from the folder is loaded, not even the files already found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto ext = it->path().extension().string();
        if (it->is_regular_file(ec) && (ext == ".json" || ext == ".wav")) files.push_back(it->path());
    }
    if (ec) {
        log::warning("audio: cannot read the folder '", folder, "': ", ec.message());
        return 0;
    }
    // Definitions first, then recordings, so that a WAV can take a definition's place.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const bool aw = a.extension() == ".wav", bw = b.extension() == ".wav";
        // When just one of the two is a WAV, the other goes first: beep.json comes before
        // alarm.wav. Within a kind the file name decides, as directory order is unspecified.
        return aw != bw ? bw : a.filename() < b.filename();
    });
    int added = 0;
    for (const auto& path : files) {
        const std::string where = path.string();
        if (path.extension() == ".wav") {
            Entry e;
            e.kind = Entry::Kind::Wav;
            e.path = where;
            added += add(path.stem().string(), std::move(e), where) ? 1 : 0;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            log::warning("audio: cannot read '", where, "'");
            continue;
        }
        const auto j = nlohmann::json::parse(text.str(), nullptr, false);
        // A top-level "channels" marks a music track; anything else, broken JSON included, goes to
        // addSounds(), which logs what is wrong with it.
        if (!j.is_discarded() && j.is_object() && j.contains("channels")) {
            if (auto track = parseMusicTrack(path.stem().string(), j, where)) {
                Entry e;
                e.kind = Entry::Kind::Music;
                e.music = std::move(*track);
                e.key = clipDefinitionKey(path.stem().string(), j.dump(), sampleRate_);
                added += add(path.stem().string(), std::move(e), where) ? 1 : 0;
            }
            continue;
        }
        added += addSounds(j, where);  // parsed once: the sound files are most of a launch's JSON
    }
    return added;
}

int ClipLibrary::loadGameData(const std::string& dataRoot) {
    // Operands of + have no fixed evaluation order, so neither folder can be relied on to load
    // first.
    return loadFolder((fs::path(dataRoot) / "sounds").string()) + loadFolder((fs::path(dataRoot) / "music").string());
}

ClipPtr ClipLibrary::get(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    // A failure is remembered, so a bad entry is not rendered or read from disk again on each
    // request.
    if (e.failed) return nullptr;
    if (!e.clip) {
        // Recordings have no definition key and are never looked up in the cooked folder. A
        // missing or stale cooked file gives null, and the render below takes over.
        if (e.kind != Entry::Kind::Wav && !cookedFolder_.empty() && isCookableName(name))
            e.clip = loadCookedClip(cookedClipPath(cookedFolder_, name), e.key, sampleRate_, name);
        if (!e.clip) e.clip = render(e);
        if (!e.clip || e.clip->empty()) {
            e.failed = true;
            e.clip.reset();
            return nullptr;
        }
    }
    return e.clip;
}

// Neither caches nor marks failures; get() does that for its entry, while cook() uses the result
// and lets it go.
ClipPtr ClipLibrary::render(const Entry& e) const {
    switch (e.kind) {
        case Entry::Kind::Sound: return synthesize(e.sound, sampleRate_);
        case Entry::Kind::Music: return renderMusic(e.music, sampleRate_);
        case Entry::Kind::Wav: return loadWav(e.path, sampleRate_);  // logs its own failure
    }
    return nullptr;
}

bool ClipLibrary::isRendered(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.kind != Entry::Kind::Wav;
}

std::uint64_t ClipLibrary::definitionKey(const std::string& name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.kind != Entry::Kind::Wav ? it->second.key : 0;
}

// Always renders from the definition, even if get() has cached a clip, so a cooked file is never
// made from another cooked file. The first failure ends the run with -1, and files written before
// it stay in place.
int ClipLibrary::cook(const std::filesystem::path& folder, bool force) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    int written = 0;
    for (auto& [name, e] : entries_) {
        if (e.kind == Entry::Kind::Wav || !isCookableName(name)) continue;
        const fs::path path = cookedClipPath(folder, name);
        std::uint64_t key = 0;
        // Only the header is read here, so an up-to-date clip costs neither a render nor a full
        // read.
        if (!force && readCookedKey(path, key) && key == e.key) continue;
        ClipPtr clip = render(e);
        if (!clip || clip->empty()) {
            log::error("audio: '", name, "' renders no sound");
            return -1;
        }
        if (!saveCookedClip(*clip, e.key, path)) {
            log::error("audio: cannot write '", path.string(), "'");
            return -1;
        }
        ++written;
    }
    return written;
}

bool ClipLibrary::contains(const std::string& name) const { return entries_.count(name) != 0; }

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& [name, e] : entries_) out.push_back(name);
    return out;
}

void ClipLibrary::renderAll() {
    // get() looks names up without inserting or erasing, so the map can be walked while it runs.
    for (auto& [name, e] : entries_) (void)get(name);
}

}  // namespace engine
