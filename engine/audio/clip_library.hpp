#pragma once
// Every clip of the game by name: synthesised effects (data/sounds/*.json), music tracks
// (data/music/*.json) and recorded WAV files in either folder. Definitions are read and
// checked when a folder is loaded; clips are rendered on first use and kept in memory. With a
// cooked folder (the build's, for the game's own library) a clip whose definition is unchanged
// since the build is read from there instead of rendered: same samples, a fraction of the time.
// Used from the game thread only; the clips it hands out are immutable and safe to share.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/music.hpp"
#include "engine/audio/synth.hpp"

namespace engine {

class ClipLibrary {
public:
    explicit ClipLibrary(int sampleRate = kDefaultSampleRate);

    /// Reads every .json and .wav file in `folder` (sorted by name, so loads repeat exactly).
    /// A JSON file holding "sounds" adds each entry by its name; one holding "channels" is a
    /// music track named after the file. A WAV named like a definition replaces it (a
    /// recording wins over its synthesised stand-in). Returns how many names were added.
    int loadFolder(const std::string& folder);
    /// Loads `dataRoot`/sounds and `dataRoot`/music.
    int loadGameData(const std::string& dataRoot);
    /// Adds definitions from a JSON text (as in a sound file); `where` names it in log lines.
    int addSoundsJson(const std::string& text, const std::string& where);

    /// The clip of that name, rendering it on first use; nullptr when the name is unknown (the
    /// caller logs, in its own words) or its file could not be read.
    [[nodiscard]] ClipPtr get(const std::string& name);
    /// True when the name is known (without rendering it).
    [[nodiscard]] bool contains(const std::string& name) const;
    /// Every known name, sorted.
    [[nodiscard]] std::vector<std::string> names() const;
    /// Renders everything not rendered yet (for warm-up and checks).
    void renderAll();

    /// Reads clips rendered at build time from `folder` when their definition still matches;
    /// empty = render everything here.
    void setCookedFolder(std::filesystem::path folder) { cookedFolder_ = std::move(folder); }
    [[nodiscard]] const std::filesystem::path& cookedFolder() const { return cookedFolder_; }
    /// True when the name is rendered from a definition (an effect or a track, not a recording).
    [[nodiscard]] bool isRendered(const std::string& name) const;
    /// Key of a rendered name's definition (see cooked_clip.hpp); 0 for recordings and unknown names.
    [[nodiscard]] std::uint64_t definitionKey(const std::string& name) const;
    /// Renders every definition whose file in `folder` is missing or holds another key (every
    /// one when `force`) and writes it there. Returns how many were written; -1 when a file
    /// cannot be written or a definition does not render.
    int cook(const std::filesystem::path& folder, bool force);
    /// Sample rate of the clips it makes.
    [[nodiscard]] int sampleRate() const { return sampleRate_; }

private:
    struct Entry {
        enum class Kind { Sound, Music, Wav } kind = Kind::Sound;
        SoundDefinition sound;
        MusicTrack music;
        std::string path;  // for WAV files
        std::uint64_t key = 0;  // of the definition, for cooked clips
        ClipPtr clip;           // cached once rendered
        bool failed = false;
    };
    bool add(const std::string& name, Entry entry, const std::string& where);
    int addSounds(const nlohmann::json& j, const std::string& where);
    ClipPtr render(const Entry& e) const;

    int sampleRate_;
    std::map<std::string, Entry> entries_;
    std::filesystem::path cookedFolder_;
};

}  // namespace engine
