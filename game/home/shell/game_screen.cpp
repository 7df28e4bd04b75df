/*
 * Maps one bool to one of two listener lists, so the carousel can announce a change without
 * knowing what a room does in response.
 */
#include "game/home/shell/game_screen.hpp"

void GameScreen::ChangingScreen(bool on) {
    if (on) {
        OnActiveScreen.invoke();
    } else {
        OnDesactiveScreen.invoke();
    }
}

namespace game {
void registerGameScreen(engine::TypeRegistry& registry) {
    registry.add<GameScreen>("GameScreen")
        .field("OnActiveScreen", &GameScreen::OnActiveScreen)
        .field("OnDesactiveScreen", &GameScreen::OnDesactiveScreen)
        .op("ChangingScreen", &GameScreen::ChangingScreen);
}
}  // namespace game
