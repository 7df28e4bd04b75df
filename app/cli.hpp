#pragma once
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneManager;
class SdlWindow;
}  // namespace engine

namespace wobble {
/// Parses the command line and runs what it asks; returns the process exit code.
int runCli(const std::vector<std::string>& args);

/// The scenes of the game: the code-built ones, then the data scenes of data/scenes/index.json,
/// which replace code scenes of the same name.
bool registerScenes(engine::SceneManager& scenes, std::string& error);

/// One frame in a window, `dt` real seconds after the last: its events (focus pauses), the
/// screen following the window's size, then the game's frame unless paused. False once the
/// window asks to close.
bool windowFrame(engine::Engine& eng, engine::SdlWindow& window, float dt);
}  // namespace wobble
