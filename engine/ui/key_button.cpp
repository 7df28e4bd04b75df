/*
 * Polls a key on each update and drives the button: a press needs the button active, enabled and
 * interactable, and the held look ends when the key is up.
 */
#include "engine/ui/key_button.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/button.hpp"

namespace engine {

Button* KeyButton::target() const {
    if (Button* b = button.get()) return b;
    return gameObject().getComponent<Button>();
}

void KeyButton::update() {
    const InputState* input = world().service<InputState>();
    Button* b = target();
    if (!input || !b || key.empty()) return;
    if (input->getKeyDown(key) && b->isActiveAndEnabled() && b->isInteractable()) {
        b->setHeldByKey(true);
        b->press();
    }
    // Outside the checks above, so a button that became disabled mid-press still loses its held
    // look.
    if (!input->getKey(key)) b->setHeldByKey(false);
}

void KeyButton::onDisable() {
    if (Button* b = target()) b->setHeldByKey(false);
}

void registerKeyButton(TypeRegistry& registry) {
    registry.add<KeyButton>("KeyButton").field("key", &KeyButton::key).field("button", &KeyButton::button);
}

}  // namespace engine
