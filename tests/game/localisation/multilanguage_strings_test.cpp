// The JSON tables: strings by group and index in the current language, the voice-clip table's
// language folders, "|" entries and sizes, and the lookups that give nothing instead of failing.
#include "game/localisation/multilanguage_strings.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.hpp"
#include "engine/base/log.hpp"
#include "game/localisation/game_json.hpp"
#include "localisation_fixture.hpp"

namespace {

using Model::MultilanguageSounds;
using Model::MultilanguageStrings;

// The strings table has two languages while the text table has three, so language 2 can be chosen
// but has no strings of its own. The two blocks list their groups in opposite order, which would
// expose a lookup by position.
class MultilanguageStringsTest : public testing_support::LocalisationFixture {
protected:
    MultilanguageStringsTest() {
        write("Game/multilanguage-text.xml", testing_support::kThreeLanguageTable);
        write("Game/multilanguage-strings.json", R"({"name": "t", "laguages": [
            {"language": "English", "stringsGroups": [{"nameID": "numbers", "strings": ["zero", "one", "two"]},
                                                      {"nameID": "colours", "strings": ["red"]}]},
            {"language": "Spanish", "stringsGroups": [{"nameID": "colours", "strings": ["rojo"]},
                                                      {"nameID": "numbers", "strings": ["cero", "uno", "dos"]}]}]})");
    }
    /// A short clip of `samples` samples at ENG|SPA|POR/<file>.wav below Game/MultilangSounds/.
    void clip(const std::string& folder, const std::string& file, std::size_t samples) {
        engine::AudioClip c;
        c.sampleRate = engine::kDefaultSampleRate;
        c.samples.assign(samples, 0.25f);
        const auto path = dir_ / "Game/MultilangSounds" / folder / file;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(engine::saveWav(c, path.string()));
    }
    // A missing clip counts as length 0, so a failed lookup shows up as a wrong number and not as
    // a crash.
    static std::size_t lengthOf(const engine::ClipPtr& c) { return c ? c->samples.size() : 0; }
};

TEST_F(MultilanguageStringsTest, TextFollowsTheCurrentLanguageWithoutReloading) {
    // The manager comes first because the strings table takes its current language from it.
    auto& manager = init();
    MultilanguageStrings::Init();
    auto& strings = *MultilanguageStrings::instance;
    EXPECT_EQ(strings.getText("numbers", 2), "two");
    // The same `strings` object is used after the change with no second Init, so the language must
    // be looked up at each call.
    manager.changeLanguage(1);
    // The Spanish block lists its groups in another order; the lookup is by name in that block.
    EXPECT_EQ(strings.getText("numbers", 2), "dos");
    EXPECT_EQ(strings.getText("colours", 0), "rojo");
}

TEST_F(MultilanguageStringsTest, LookupsPastTheTableGiveEmptyTextAndALogLine) {
    engine::LogCapture log;
    auto& manager = init();
    MultilanguageStrings::Init();
    auto& strings = *MultilanguageStrings::instance;
    EXPECT_EQ(strings.getText("animals", 0), "");
    EXPECT_TRUE(log.contains("strings group \"animals\" not found"));
    // With three texts the valid indexes are 0 to 2. 3 is the first one past the end and -1 lies
    // below the start; both give an empty string.
    EXPECT_EQ(strings.getText("numbers", 3), "");
    EXPECT_EQ(strings.getText("numbers", -1), "");
    EXPECT_TRUE(log.contains("has 3 texts; no index 3"));
    // Portuguese has a text block but no strings block: English is read.
    manager.changeLanguage(2);
    EXPECT_EQ(strings.getText("numbers", 1), "one");
    EXPECT_TRUE(log.contains("strings table has no language 2"));
}

TEST_F(MultilanguageStringsTest, WrongKindsAreReportedWithTheirPlaceAndSkipped) {
    std::vector<std::string> errors;
    Model::MultilanguagesStringJsonFrame frame;
    // True although three values are of the wrong kind: the result only says whether the text is
    // well-formed JSON, and wrong kinds go to `errors`. The unknown key "extra" is passed over
    // without an entry.
    ASSERT_TRUE(Model::readJsonTable(
        R"({"laguages": [{"stringsGroups": [{"nameID": 4, "strings": ["a", 5, "c"]}]}, 3], "extra": 1})", "s.json", frame,
        errors));
    ASSERT_EQ(frame.laguages.size(), 1u);
    // A bad string keeps its place as an empty one, so "c" stays at index 2 and lookups by index
    // still match. The bad second language, in contrast, is left out, so only one remains.
    EXPECT_EQ(frame.laguages[0].stringsGroups[0].strings, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(frame.laguages[0].stringsGroups[0].nameID, "");
    EXPECT_EQ(errors, (std::vector<std::string>{"s.json: laguages[0].stringsGroups[0].nameID: expected a string",
                                                "s.json: laguages[0].stringsGroups[0].strings[1]: expected a string",
                                                "s.json: laguages[1]: expected an object"}));
    errors.clear();
    EXPECT_FALSE(Model::readJsonTable("{\"laguages\": [", "s.json", frame, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("s.json: malformed JSON"), std::string::npos);
    // A number too large for a double is refused like any other malformed text.
    errors.clear();
    // The largest double is about 1.8e308, far below this number.
    EXPECT_FALSE(Model::readJsonTable(R"({"name": 4e99999})", "s.json", frame, errors));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(MultilanguageStringsTest, VoiceClipsComeFromTheLanguageFolders) {
    // A plain path names the same file in each language folder; a path with "|" holds one part per
    // language, in folder order. The group "five" is there for its five paths, which set the width
    // of the whole table.
    write("Game/multilanguage-sounds.json", R"({"name": "v", "groupSounds": [
        {"nameID": "correct", "paths": ["same.wav", "en.wav|es.wav"]},
        {"nameID": "five", "paths": ["a.wav", "a.wav", "a.wav", "a.wav", "short|"]}]})");
    clip("ENG", "same.wav", 10);
    clip("SPA", "same.wav", 20);
    clip("ENG", "en.wav", 30);
    clip("SPA", "es.wav", 40);
    clip("ENG", "a.wav", 50);
    engine::LogCapture log;
    auto& manager = init();
    MultilanguageSounds::Init();
    auto& sounds = *MultilanguageSounds::instance;
    EXPECT_EQ(sounds.sourcePath, "Game/");
    // Cells are addressed as sounds[group][language][path]. "correct" has two paths but still gets
    // five cells per language, because the rows are as wide as the largest group.
    ASSERT_EQ(sounds.sounds.size(), 2u);
    EXPECT_EQ(sounds.sounds[0].size(), MultilanguageSounds::languages.size());
    EXPECT_EQ(sounds.sounds[0][0].size(), 5u);  // the largest group's path count
    // Files are found at once, read only when asked for.
    EXPECT_FALSE(sounds.sounds[0][0][0].file.empty());
    EXPECT_FALSE(sounds.sounds[0][0][0].read);

    EXPECT_EQ(lengthOf(sounds.getSound("correct", 0)), 10u);
    EXPECT_EQ(lengthOf(sounds.getSound("correct", 1)), 30u);
    // "correct" has two paths, so index 3 falls in the padding and 9 outside the row. Both give
    // null, as does an unknown group.
    EXPECT_EQ(sounds.getSound("correct", 3), nullptr);  // inside the table, no clip
    EXPECT_EQ(sounds.getSound("correct", 9), nullptr);
    EXPECT_EQ(sounds.getSound("missing", 0), nullptr);
    // Language 1 is Spanish: the plain path now leads to SPA/same.wav with 20 samples, and the
    // split one to its second part, es.wav, with 40.
    manager.changeLanguage(1);
    EXPECT_EQ(lengthOf(sounds.getSound("correct", 0)), 20u);
    EXPECT_EQ(lengthOf(sounds.getSound("correct", 1)), 40u);
    EXPECT_EQ(sounds.getSound("five", 0), nullptr);  // no SPA/a.wav: an empty cell
    // "en.wav|es.wav" has no part for Portuguese: that cell stays empty and loading goes on.
    EXPECT_TRUE(sounds.sounds[0][2][1].file.empty());
    EXPECT_TRUE(log.contains("voice clip \"correct\" path 1 has no part for POR"));
    EXPECT_TRUE(log.contains("voice clip group \"missing\" not found"));
}

TEST_F(MultilanguageStringsTest, AVoiceClipSpoiltBeforeItIsFirstAskedForGivesNoClip) {
    write("Game/multilanguage-sounds.json", R"({"name": "v", "groupSounds": [{"nameID": "correct", "paths": ["a.wav"]}]})");
    clip("ENG", "a.wav", 10);
    init();
    MultilanguageSounds::Init();
    // The table has already noted that the file exists but has not read it, so the damage comes to
    // light only at the first getSound.
    write("Game/MultilangSounds/ENG/a.wav", "not a wav");
    engine::LogCapture log;
    EXPECT_EQ(MultilanguageSounds::instance->getSound("correct", 0), nullptr);
    EXPECT_EQ(MultilanguageSounds::instance->getSound("correct", 0), nullptr);
    EXPECT_EQ(log.count("a.wav"), 1);  // read once, not at every ask
}

struct Level {
    std::string name;
    std::vector<std::string> strings;
};
// Tells the generic table how to fill one Level. GameJSON is a template that finds this overload
// through its argument types, so it has to stay in the same namespace as Level.
void readJson(const nlohmann::json& j, Level& out, Model::JsonReader& r) {
    r.read(j, "name", out.name);
    r.read(j, "strings", out.strings);
}

TEST_F(MultilanguageStringsTest, GameJsonReadsTheCommonFrameAndToleratesAMissingFile) {
    // The elements carry no "strings" key: a missing field leaves the member empty and does not
    // drop the element.
    write("Game/levels.json", R"({"version": "2", "name": "levels", "elements": [{"name": "a"}, {"name": "b"}]})");
    Model::GameJSON<Level> levels("Game/levels.json");
    EXPECT_EQ(levels.getVersion(), "2");
    EXPECT_EQ(levels.getName(), "levels");
    ASSERT_EQ(levels.getElements().size(), 2u);
    EXPECT_EQ(levels.getElement(1)->name, "b");
    // Two elements mean indexes 0 and 1; 2 gives a null pointer, so callers have to check before
    // they use the result.
    EXPECT_EQ(levels.getElement(2), nullptr);

    engine::LogCapture log;
    Model::GameJSON<Level> none("Game/none.json");
    // A missing file leaves an empty table that can still be used, plus a log line that names the
    // path without its extension.
    EXPECT_TRUE(none.getElements().empty());
    EXPECT_TRUE(log.contains("missing resource: Game/none"));
}

}  // namespace
