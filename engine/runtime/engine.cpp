/*
 * Builds one world around a settings store and a config, then drives it through a fixed order of
 * phases. Both init paths end in makeWorld, which must run before anything that touches the world,
 * the input or a frame. The headless runners only call frame with the config's fixed time. The
 * world holds a plain pointer to the store, so teardown drops the world first.
 */
#include "engine/runtime/engine.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/base/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/platform/sdl/sdl_memory.hpp"
#include "engine/runtime/engine_types.hpp"
#include "engine/settings/settings_store.hpp"

namespace engine {
namespace {
Engine* gEngine = nullptr;
}

Engine* Engine::current() { return gEngine; }

Engine::Engine() = default;

Engine::~Engine() {
    // The world is current and still owned while clear runs, so code called from there finds a
    // live world.
    if (world_) {
        world_->makeCurrent();
        world_->clear();
    }
    world_.reset();
    // Destroying an engine after a newer one has been made leaves the newer one registered.
    if (gEngine == this) gEngine = nullptr;
}

bool Engine::init(const EngineConfig& config, std::string& error) {
    std::unique_ptr<SettingsStore> store;
    if (config.settingsPath.empty()) {
        store = SettingsStore::openInMemory();
    } else {
        store = SettingsStore::open(config.settingsPath, &error);
        if (!store) return false;
    }
    initWithStore(config, std::move(store));
    return true;
}

void Engine::initWithStore(const EngineConfig& config, std::unique_ptr<SettingsStore> store) {
    config_ = config;
    makeWorld(std::move(store));
}

void Engine::makeWorld(std::unique_ptr<SettingsStore> store) {
    useLargeBlocksInSdl();  // before the first texture
    registerEngineTypes();
    settings_ = std::move(store);
    // The world gets a raw pointer, so settings_ is filled just before this and must outlive it.
    world_ = std::make_unique<World>(settings_.get(), config_.seed);
    world_->makeCurrent();
    auto input = std::make_shared<InputState>();
    // The size has to be in place before installEngineServices, where Screen reads it.
    input->setScreenSize(config_.screenWidth, config_.screenHeight);
    input_ = world_->setService<InputState>(input);
    installEngineServices(*this);
    installAnalytics();
    gEngine = this;
}

void Engine::installAnalytics() {
    // The events live beside the settings (and in memory when the settings do).
    std::shared_ptr<AnalyticsService> analytics;
    if (config_.settingsPath.empty())
        analytics = LocalAnalyticsService::openInMemory();
    else
        analytics = LocalAnalyticsService::open(LocalAnalyticsService::pathBeside(config_.settingsPath));
    World* w = world_.get();
    // An event named "buy" is counted under "analytics:buy".
    analytics->onEvent = [w](const AnalyticsEvent& e) { w->counters().count("analytics:" + e.name); };
    world_->setService<AnalyticsService>(std::move(analytics));
}

std::unique_ptr<SettingsStore> Engine::releaseSettings() {
    if (world_) {
        world_->makeCurrent();
        world_->clear();
    }
    // The world goes before the store is handed over, because it points into it. Afterwards
    // world(), input() and settings() have nothing to return until initWithStore runs again.
    world_.reset();
    input_ = nullptr;
    return std::move(settings_);
}

void Engine::setPaused(bool p) {
    // A repeated focus event stops here, so behaviours get one notice per change.
    if (paused_ == p) return;
    paused_ = p;
    // The sound stops with the game even when the window loop stops calling frame().
    if (world_->service<AudioService>()) AudioService::of(*world_).setPaused(p);
    world_->sendApplicationPause(p);
}

void Engine::frame(float realDt) {
    World& w = *world_;
    w.makeCurrent();
    const auto& services = w.phaseServices();
    // 1. input
    input_->beginFrame();
    w.advanceTime(realDt);
    for (Service* s : services) s->beginFrame();
    // 2. fixed steps: behaviours, then the services (physics and its contacts)
    const int steps = w.time().takeFixedSteps();
    // A frame may take no fixed step or several, so the body can't assume it runs once per frame.
    for (int i = 0; i < steps; ++i) {
        w.time().beginFixedStep();
        w.sequences().beginFixedStep();
        w.runFixedUpdate();
        for (Service* s : services) s->fixedStep();
        w.time().endFixedStep();
        w.sequences().resume(SequencePhase::FixedStep);
    }
    // 3. pointer notices
    for (Service* s : services) s->pointerPhase();
    // 4. start and update
    w.runStartAndUpdate();
    // 5. delayed calls and sequences
    w.runDelayedCalls();
    // 6. tweens
    for (Service* s : services) s->tweenPhase();
    // 7. late update
    w.runLateUpdate();
    // 8. rendering
    for (Service* s : services) s->render();
    // 9. end of frame
    for (Service* s : services) s->endFrame();
    w.runEndOfFrame();
}

void Engine::runFrames(int n) {
    // Quit is tested before each frame, so a request lets the current frame finish.
    for (int i = 0; i < n && !quit_; ++i) frame(config_.fixedFrameTime);
}

void Engine::runSeconds(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so one second at 1/60 gives 60 frames even if the
    // division lands just below 60.
    const int n = static_cast<int>(seconds / config_.fixedFrameTime + 0.5f);
    runFrames(n);
}

}  // namespace engine
