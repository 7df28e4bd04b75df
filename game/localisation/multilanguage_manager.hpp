#pragma once
// Localised label texts. One MultilanguageManager for the whole run (its object survives scene
// loads) loads the XML text table, picks the player's language once, remembers it under
// "LENGUAGE", fills every registered MultilanguageText and refills them all on changeLanguage.
//
// A missing text never breaks a label: it shows the English text, or the id itself when English
// lacks it too, with one log line naming the id and the language.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class Text;
class WorldText;
}  // namespace engine

namespace Model {

class MultilanguageText;

class MultilanguageManager : public engine::Behaviour {
public:
    /// The platform's codes for English and Spanish.
    static const std::vector<int> DEFAULT_LANGS;
    /// What this game ships: English, Spanish and Portuguese, in the table's block order.
    static const std::vector<int> GAME_LANGS;
    static constexpr int ENG = 0;
    static constexpr int SPA = 1;
    static constexpr int POR = 2;
    static constexpr const char* LANG_KEY = "LENGUAGE";
    static constexpr const char* DEFAULT_GAME_PATH = "Game/multilanguage-text.xml";
    static constexpr const char* DEFAULT_MODEL_PATH = "Model/multilanguage-text.xml";

    std::vector<int> langs;
    int LANG = 0;
    std::vector<std::map<std::string, std::string>> data;
    std::vector<engine::Ref<MultilanguageText>> multilanguageTexts;

    static engine::Ref<MultilanguageManager> instance;
    static bool initFlag;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void awake() override;
    void onDestroy() override;

    /// Once per run: makes the "[MultilanguageText]" object with the manager and loads the table.
    static void Init(std::vector<int> langs = {});
    /// The stored language, or on the first run the device's (first match in langs after index 0).
    void loadLenguagePreference();
    /// Reads "Game/multilanguage-text", else "Model/multilanguage-text".
    void loadData();
    void addMultilanguageText(MultilanguageText& mt);
    void removeMultilanguageText(MultilanguageText& mt);
    /// Stores the language and refills every registered label; an index outside the loaded
    /// languages is refused with a log line.
    void changeLanguage(int lang);
    [[nodiscard]] int language() const { return LANG; }
    /// The current language's text for the id, falling back to English, then to the id.
    [[nodiscard]] std::string getText(const std::string& nameID);
    /// Number of language blocks loaded.
    [[nodiscard]] int languageCount() const { return static_cast<int>(data.size()); }

private:
    void loadTables();
    bool loaded_ = false;
    std::set<std::pair<std::string, int>> reportedMissing_;
    static bool creating_;
};

class MultilanguageText : public engine::Behaviour {
public:
    std::string nameID;

    void start() override;
    void onDestroy() override;
    /// Shows the text, with every backslash-n pair as a line break.
    void updateText(const std::string& text);
    /// What the label shows now.
    [[nodiscard]] std::string shownText() const;

private:
    engine::Ref<engine::Text> uiText_;
    engine::Ref<engine::WorldText> worldText_;
    bool registered_ = false;
};

/// "a\\nb" -> "a\nb".
std::string expandLineBreaks(std::string text);

}  // namespace Model

namespace game {
void registerLocalisation(engine::TypeRegistry& registry);
}
