/*
 * Hands a picked index to the running manager, then sets the ticks from the language the manager
 * reports.
 */
#include "game/localisation/language_picker.hpp"

#include "game/localisation/multilanguage_manager.hpp"

namespace Model {

void LanguagePicker::ChangeLanguage(int lang) {
    if (auto* manager = MultilanguageManager::instance.get()) manager->changeLanguage(lang);
    // Redrawn from the manager's LANG, not from lang, so a refused index keeps the old tick.
    showCurrent();
}

void LanguagePicker::showCurrent() {
    const auto* manager = MultilanguageManager::instance.get();
    const int current = manager ? manager->LANG : MultilanguageManager::ENG;
    for (std::size_t i = 0; i < ticks.size(); ++i)
        if (auto* tick = ticks[i].get()) tick->setActive(static_cast<int>(i) == current);
}

}  // namespace Model
