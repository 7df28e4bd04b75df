#pragma once
// A keyboard key that presses a UI button: when the key goes down the button fires its onClick
// (at once: a key has no "release on the button") and looks pressed until the key goes up.
// A hidden or switched-off button ignores the key, as it would a touch.
#include <string>

#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {

class Button;

class KeyButton : public Behaviour {
public:
    /// The key's name ("Left", "Right", "Space", "A"; letter case does not matter).
    std::string key;
    /// The button it presses; the Button on its own object when unset.
    Ref<Button> button;

    void update() override;
    void onDisable() override;

private:
    [[nodiscard]] Button* target() const;
};

void registerKeyButton(TypeRegistry& registry);

}  // namespace engine
