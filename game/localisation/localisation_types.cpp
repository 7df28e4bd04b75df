#include "engine/core/registry.hpp"
#include "game/localisation/language_picker.hpp"
#include "game/localisation/multilanguage_manager.hpp"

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
        .op("getText", &M::getText);
    using T = Model::MultilanguageText;
    registry.add<T>("MultilanguageText")
        .field("nameID", &T::nameID)
        .property<std::string>("shownText", [](const T& t) { return t.shownText(); }, {})
        .op("updateText", &T::updateText);
    registry.add<Model::LanguagePicker>("LanguagePicker")
        .field("ticks", &Model::LanguagePicker::ticks)
        .op("ChangeLanguage", &Model::LanguagePicker::ChangeLanguage);
}
}  // namespace game
