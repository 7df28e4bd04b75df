/*
 * Keeps a single manager alive across scenes and pushes texts from its table into labels. The
 * manager comes either from Init or from a scene object's awake; both paths end in loadTables,
 * which settles the language index before reading the table. Labels register themselves in start,
 * which fills them at once, and stay listed until destroyed so that changeLanguage can refill
 * them. That index selects a block in data and an entry in langs alike, so both must keep the same
 * order.
 */
#include "game/localisation/multilanguage_manager.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/platform/system_language.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/world_text.hpp"
#include "game/localisation/localisation_assets.hpp"
#include "game/localisation/multilanguage_strings.hpp"
#include "game/localisation/text_table.hpp"

namespace Model {

const std::vector<int> MultilanguageManager::DEFAULT_LANGS{engine::SystemLanguage::English,
                                                           engine::SystemLanguage::Spanish};
const std::vector<int> MultilanguageManager::GAME_LANGS{engine::SystemLanguage::English, engine::SystemLanguage::Spanish,
                                                        engine::SystemLanguage::Portuguese};
engine::Ref<MultilanguageManager> MultilanguageManager::instance;
bool MultilanguageManager::initFlag = false;
bool MultilanguageManager::creating_ = false;

void MultilanguageManager::Init(std::vector<int> languages) {
    if (initFlag) return;
    initFlag = true;
    if (instance) return;
    engine::World* w = engine::World::current();
    if (!w) return;
    engine::GameObject* g = w->createObject("[MultilanguageText]");
    // An awake that runs inside addComponent sees this flag and stops after taking instance,
    // because langs is not filled yet. Without it, awake would load with the two DEFAULT_LANGS,
    // and a Portuguese device would have index 0 stored before GAME_LANGS arrived.
    creating_ = true;
    auto* manager = g->addComponent<MultilanguageManager>();
    creating_ = false;
    instance = manager;
    w->dontDestroyOnLoad(g);
    manager->langs = languages.empty() ? DEFAULT_LANGS : std::move(languages);
    manager->loadTables();
}

void MultilanguageManager::awake() {
    world().dontDestroyOnLoad(&gameObject());
    // A second manager removes its own object and leaves the first one's table and labels alone;
    // its onDestroy then returns early because instance is not this.
    if (instance && instance.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    if (creating_) return;  // Init sets the languages and loads
    // With instance already set, this call only raises initFlag, so a later Init does not build
    // another manager.
    Init();
    // A manager placed in a scene loads its table too, so its labels never stay empty.
    if (!loaded_) {
        if (langs.empty()) langs = DEFAULT_LANGS;
        loadTables();
    }
}

void MultilanguageManager::onDestroy() {
    if (instance.get() != this) return;
    // The run is over (or the engine is torn down): the next run starts again from Init.
    instance = nullptr;
    initFlag = false;
    MultilanguageStrings::shutdown();
    MultilanguageSounds::shutdown();
}

void MultilanguageManager::loadTables() {
    loaded_ = true;
    loadLenguagePreference();
    loadData();
    // This check needs both the stored index and the loaded table, hence its place after the two
    // loads. A stored 2 with only two blocks becomes 0 in memory, while the setting itself is not
    // rewritten. With an empty table the index is kept, as there is nothing to check it against.
    if (!data.empty() && (LANG < 0 || LANG >= languageCount())) {
        engine::log::warning("stored language ", LANG, " is not in the text table (", languageCount(),
                             " languages); reading English");
        LANG = ENG;
    }
}

void MultilanguageManager::loadLenguagePreference() {
    engine::SettingsStore& settings = world().settings();
    if (settings.has(LANG_KEY)) {
        LANG = settings.getInt(LANG_KEY, ENG);
        return;
    }
    LANG = ENG;
    auto* device = world().service<engine::DeviceServices>();
    const int system = engine::systemLanguageFromCode(device ? device->systemLanguage() : "en");
    // Index 0 is already the default, so the search starts at 1. With GAME_LANGS a Portuguese
    // device gives 2; a device language not in the list stays at 0.
    for (std::size_t i = 1; i < langs.size(); ++i) {
        if (langs[i] == system) {
            LANG = static_cast<int>(i);
            break;
        }
    }
    // Stored even when nothing matched, so later runs take the setting and no longer ask the
    // device.
    settings.setInt(LANG_KEY, LANG);
}

void MultilanguageManager::loadData() {
    data.clear();
    const auto found = readLocalisedResource("multilanguage-text", ".xml");
    // data stays empty here, and getText then answers with the id itself.
    if (!found) return;
    TextTable table = parseTextTable(found->text, found->name);
    for (const auto& e : table.errors) engine::log::warning(e);
    data = std::move(table.languages);
}

void MultilanguageManager::addMultilanguageText(MultilanguageText& mt) {
    mt.updateText(getText(mt.nameID));
    multilanguageTexts.emplace_back(&mt);
}

void MultilanguageManager::removeMultilanguageText(MultilanguageText& mt) {
    // Also drops references whose label no longer exists.
    std::erase_if(multilanguageTexts, [&](const engine::Ref<MultilanguageText>& r) { return !r || r.get() == &mt; });
}

void MultilanguageManager::changeLanguage(int lang) {
    // Before a table is loaded, a non-negative index is accepted without an upper limit.
    if (lang < 0 || (!data.empty() && lang >= languageCount())) {
        engine::log::warning("changeLanguage(", lang, "): the text table has ", languageCount(),
                             " languages; the language stays ", LANG);
        return;
    }
    world().settings().setInt(LANG_KEY, lang);
    LANG = lang;
    const auto labels = multilanguageTexts;  // a label may unregister while it is refilled
    for (const auto& label : labels)
        if (label) label->updateText(getText(label->nameID));
}

std::string MultilanguageManager::getText(const std::string& nameID) {
    auto lookup = [&](int lang) -> const std::string* {
        if (lang < 0 || lang >= languageCount()) return nullptr;
        const auto it = data[static_cast<std::size_t>(lang)].find(nameID);
        return it == data[static_cast<std::size_t>(lang)].end() ? nullptr : &it->second;
    };
    if (const std::string* t = lookup(LANG)) return *t;
    // When the current language is English, the lookup above has already failed, so it is not
    // repeated.
    const std::string* english = LANG == ENG ? nullptr : lookup(ENG);
    // The set holds id and language pairs, and insertion succeeds only the first time, so a label
    // refilled repeatedly logs once per language.
    if (reportedMissing_.emplace(nameID, LANG).second)
        engine::log::warning("text id \"", nameID, "\" is missing in language ", LANG, "; showing ",
                             english ? "the English text" : "the id");
    return english ? *english : nameID;
}

// ------------------------------------------------------------------ MultilanguageText

std::string expandLineBreaks(std::string text) {
    // The search resumes one past the inserted break: in "a\\nb" the pair at 1 shrinks to one
    // character and the next search starts at 2.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

void MultilanguageText::start() {
    // The text component must be found before registering, because addMultilanguageText calls
    // updateText straight away. A UI text wins over a world text when both are present.
    uiText_ = gameObject().getComponent<engine::Text>();
    if (!uiText_) worldText_ = gameObject().getComponent<engine::WorldText>();
    if (!uiText_ && !worldText_) engine::log::warning("label \"", nameID, "\" on ", gameObject().name(), " has no text component");
    // A label in a scene that started without the start-up step still gets its text.
    if (!MultilanguageManager::instance) MultilanguageManager::Init(MultilanguageManager::GAME_LANGS);
    if (auto* manager = MultilanguageManager::instance.get()) {
        manager->addMultilanguageText(*this);
        registered_ = true;
    }
}

void MultilanguageText::onDestroy() {
    if (!registered_) return;
    // The manager may already be gone at teardown, so it is looked up again rather than
    // remembered.
    if (auto* manager = MultilanguageManager::instance.get()) manager->removeMultilanguageText(*this);
}

void MultilanguageText::updateText(const std::string& text) {
    std::string shown = expandLineBreaks(text);
    if (auto* t = uiText_.get()) {
        t->setText(std::move(shown));
    } else if (auto* wt = worldText_.get()) {
        wt->setText(std::move(shown));
    }
}

std::string MultilanguageText::shownText() const {
    if (auto* t = uiText_.get()) return t->text();
    if (auto* wt = worldText_.get()) return wt->text();
    return {};
}

}  // namespace Model
