#pragma once
// The JSON tables looked up by group name and index in the current language: strings
// ("numbers": the words for 0 to 8 the parental gate reads) and voice clips. Both follow the
// language of MultilanguageManager on every lookup.
//
// A lookup that cannot be answered (an unknown group, an index past a group's end, a language
// the table lacks) gives an empty text or no clip and one log line, never a crash.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "game/localisation/json_frames.hpp"

namespace Model {

class MultilanguageStrings {
public:
    static std::unique_ptr<MultilanguageStrings> instance;

    std::string dataText;
    MultilanguagesStringJsonFrame json;
    LanguageStringJsonFrame textData;
    std::vector<std::string> hashNames;

    /// Creates the instance (loading the table) if there is none.
    static void Init();
    /// Drops the instance; the next Init loads again.
    static void shutdown();
    /// strings[index] of the group in the current language; "" and a log line when there is none.
    std::string getText(const std::string& name, int index);

private:
    MultilanguageStrings();
    const LanguageStringJsonFrame* currentBlock();
};

class MultilanguageSounds {
public:
    static std::unique_ptr<MultilanguageSounds> instance;
    /// The sub-folder of each language index: English, Spanish and Portuguese.
    static const std::vector<std::string> languages;
    static constexpr const char* PATH = "MultilangSounds/";
    static constexpr int AUDIO_INST_CORRECT = 0;
    static constexpr int AUDIO_INST_TRY_AGAIN = 1;
    static constexpr int AUDIO_INST_WELCOME = 2;

    /// One clip of the table: its file is found when the table loads, its samples read (and
    /// resampled) when it is first asked for, so a launch reads none of them.
    struct Cell {
        std::string file;  ///< empty: no clip
        engine::ClipPtr clip;
        bool read = false;
    };

    std::string sourcePath;
    std::string dataText;
    MultilanguageSoundJsonFrame json;
    std::vector<std::string> hashKeys;
    /// [group][language][path index].
    std::vector<std::vector<std::vector<Cell>>> sounds;

    static void Init();
    static void shutdown();
    /// The clip of the group in the current language, or nullptr (with a log line).
    engine::ClipPtr getSound(const std::string& name, int index);
    /// Writes the raw table to the log.
    void print() const;

private:
    MultilanguageSounds();
    void loadClips();
};

/// First exact (ordinal) match in file order, or -1.
int findGroup(const std::vector<std::string>& names, const std::string& name);

/// The current language index of the text manager (English when there is none).
int currentLanguage();

}  // namespace Model
