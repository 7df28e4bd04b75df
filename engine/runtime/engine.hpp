#pragma once
// The frame loop and the engine context that owns the services: the one place that knows them all.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.hpp"

namespace engine {

class InputState;
class SettingsStore;

struct EngineConfig {
    /// Settings file; empty = an in-memory store (tests).
    std::string settingsPath;
    std::uint64_t seed = 1;
    int screenWidth = 1920;
    int screenHeight = 1080;
    /// Frame time of headless runs and tests, so runs repeat exactly.
    float fixedFrameTime = 1.f / 60.f;
    /// Sound through the SDL audio device (a game in a window); false = the null device, which
    /// mixes in step with the frames (tests, headless runs).
    bool audioDevice = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Opens the settings store and makes the world. False with a message when the settings
    /// folder cannot be written (the caller exits with code 2).
    bool init(const EngineConfig& config, std::string& error);
    /// Uses an existing store (a relaunch keeps it).
    void initWithStore(const EngineConfig& config, std::unique_ptr<SettingsStore> store);

    [[nodiscard]] World& world() { return *world_; }
    [[nodiscard]] InputState& input() { return *input_; }
    [[nodiscard]] SettingsStore& settings() { return *settings_; }
    [[nodiscard]] const EngineConfig& config() const { return config_; }
    /// Hands the store over (for a relaunch) and leaves the engine without one.
    std::unique_ptr<SettingsStore> releaseSettings();

    /// One frame of the loop, `realDt` real seconds after the previous one.
    void frame(float realDt);
    /// `n` frames at the fixed frame time.
    void runFrames(int n);
    /// Runs frames at the fixed frame time until `seconds` of real time have passed.
    void runSeconds(float seconds);

    /// Losing or regaining focus: pauses the game and tells the behaviours.
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const { return paused_; }

    void requestQuit(int code = 0) {
        quit_ = true;
        exitCode_ = code;
    }
    [[nodiscard]] bool quitRequested() const { return quit_; }
    [[nodiscard]] int exitCode() const { return exitCode_; }

    /// The running engine (set by init), for services that need it.
    static Engine* current();

private:
    void makeWorld(std::unique_ptr<SettingsStore> store);
    void installAnalytics();

    EngineConfig config_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<World> world_;
    InputState* input_ = nullptr;
    bool paused_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
