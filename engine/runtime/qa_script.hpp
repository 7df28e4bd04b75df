#pragma once
// The QA script runner: drives the real game headless and deterministic (fixed frame time,
// seeded), from a fresh installation, and prints one JSON object a line for every command.
// The game adds its scenes and the names of its needs through QaGameHooks, so the engine knows
// no game names. docs/qa-scripts.md describes the language.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Engine;

/// What the game adds to a QA run.
struct QaGameHooks {
    /// Called after every launch (and relaunch), before any scene: registers the game's scenes.
    /// False with `error` stops the run (exit code 2).
    std::function<bool(Engine&, std::string& error)> setup;
    /// Need name as scripts write it ("food") -> registered static field "Type.field" ("Pet.food").
    std::vector<std::pair<std::string, std::string>> needs;
    /// What the monkey holds the game to: needs within [needsMin, needsMax], these settings
    /// never below 0 (the coin balance), at most one live component of each of these types (the
    /// curtain).
    float needsMin = 0, needsMax = 100;
    std::vector<std::string> neverNegative;
    std::vector<std::string> singletons;
};

struct QaRunOptions {
    /// Settings file to use and keep; "" = an empty store in a temporary file, removed afterwards.
    std::string settingsPath;
    std::uint64_t seed = 1;
    /// Frame time of the run (seconds).
    float frameTime = 1.f / 60.f;
};

/// Exit codes of a run.
enum QaExit : int { QaPassed = 0, QaFailed = 1, QaMalformed = 2 };

/// Runs a script; one JSON object a line goes to `out`. Returns QaPassed, QaFailed (an
/// expectation or a command failed) or QaMalformed (nothing ran, or the game could not start).
int runQaScript(std::string_view script, const QaRunOptions& options, const QaGameHooks& hooks, std::ostream& out);

}  // namespace engine
