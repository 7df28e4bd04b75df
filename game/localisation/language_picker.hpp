#pragma once
// The grown-ups' language choice: buttons call ChangeLanguage(index); the tick of the current
// language is shown. Sits behind the parental gate in scene data.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace Model {

class LanguagePicker : public engine::Behaviour {
public:
    /// One per language index; only the current one is active.
    std::vector<engine::Ref<engine::GameObject>> ticks;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    void onEnable() override { showCurrent(); }
    void ChangeLanguage(int lang);

private:
    void showCurrent();
};

}  // namespace Model
