/*
 * Registers the label manager, the label and the language picker under string names, so their
 * fields and operations can be reached by name. Plain entries bind straight to members; the
 * lambdas cover values that are computed on request or that live in the separate strings and
 * sounds tables, which are set up on demand.
 */
#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/localisation/language_picker.hpp"
#include "game/localisation/multilanguage_manager.hpp"
#include "game/localisation/multilanguage_strings.hpp"

namespace game {
void registerLocalisation(engine::TypeRegistry& registry) {
    using M = Model::MultilanguageManager;
    registry.add<M>("MultilanguageManager")
        .field("langs", &M::langs)
        .field("LANG", &M::LANG)
        .property<int>("languageCount", [](const M& m) { return m.languageCount(); }, {})
        .staticField("initFlag", &M::initFlag)
        .staticField("instance", &M::instance)
        .op("changeLanguage", &M::changeLanguage)
        .op("language", &M::language)
        .op("getText", &M::getText)
        // The strings and voice tables, for QA scripts: what the game would read or play.
        .op("stringsText", 2,
            [](M&, const std::vector<engine::Json>& a, engine::ReferenceResolver*) -> engine::Json {
                // Init comes first because instance is dereferenced on the next line without a
                // check.
                Model::MultilanguageStrings::Init();
                return Model::MultilanguageStrings::instance->getText(a.at(0).get<std::string>(), a.at(1).get<int>());
            })
        .op("voiceClipLength", 2,
            [](M&, const std::vector<engine::Json>& a, engine::ReferenceResolver*) -> engine::Json {
                Model::MultilanguageSounds::Init();
                auto clip = Model::MultilanguageSounds::instance->getSound(a.at(0).get<std::string>(), a.at(1).get<int>());
                // A missing clip is reported as length 0 instead of being dereferenced.
                return clip ? clip->length() : 0.f;
            });
    using T = Model::MultilanguageText;
    registry.add<T>("MultilanguageText")
        .field("nameID", &T::nameID)
        .property<std::string>("shownText", [](const T& t) { return t.shownText(); }, {})
        .property<int>("shownLines", [](const T& t) {
            // Counts line breaks and adds one, so "a\nb" gives 2 and an empty label still gives 1.
            const std::string s = t.shownText();
            return static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
        }, {})
        .op("updateText", &T::updateText);
    registry.add<Model::LanguagePicker>("LanguagePicker")
        .field("ticks", &Model::LanguagePicker::ticks)
        .op("ChangeLanguage", &Model::LanguagePicker::ChangeLanguage);
}
}  // namespace game
