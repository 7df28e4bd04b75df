#pragma once
// What the game sets up once per launch, before the first scene's labels run: called by the
// executable (and the QA runner's launch) right after the scenes are registered.
namespace engine {
class World;
}

namespace game {
void startGame(engine::World& world);
}
