#pragma once
// A room of the home carousel: tells whoever listens when the room slides on screen or off it.
// Every room root carries one; rooms subscribe when they are created, e.g. the bedroom:
//     screen->OnDesactiveScreen.addListener(bind(&GameControllerPetBethroom::turnOffLigth));
#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

class GameScreen : public engine::Behaviour {
public:
    /// A callback without arguments, as the lists hold them.
    using ChangeScreen = engine::Callback<>;

    /// Run when the room comes on screen (scene-data entries, then run-time listeners).
    engine::ActionList OnActiveScreen;
    /// Run when the room leaves the screen.
    engine::ActionList OnDesactiveScreen;

    /// Runs OnActiveScreen when `on`, else OnDesactiveScreen; an empty list does nothing.
    void ChangingScreen(bool on);
};

namespace game {
void registerGameScreen(engine::TypeRegistry& registry);
}
