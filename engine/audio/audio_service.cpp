#include "engine/audio/audio_service.hpp"

#include "engine/base/log.hpp"
#include "engine/platform/headless/null_audio_device.hpp"
#include "engine/platform/sdl/sdl_audio_device.hpp"

namespace engine {

AudioService::AudioService(World& world, bool deviceOutput, std::shared_ptr<ClipLibrary> clips)
    : world_(world), clips_(clips ? std::move(clips) : sharedLibrary()), mixer_(clips_->sampleRate()) {
    if (deviceOutput) {
        device_ = std::make_unique<SdlAudioDevice>(mixer_.sampleRate());
    } else {
        device_ = std::make_unique<NullAudioDevice>(mixer_.sampleRate());
    }
    device_->attach(&mixer_);
}

AudioService::~AudioService() {
    // The device's thread must let go of the mixer before the mixer goes.
    device_->attach(nullptr);
    device_.reset();
}

AudioService& AudioService::install(World& world, bool deviceOutput, std::function<bool()> pausedQuery) {
    auto s = std::make_shared<AudioService>(world, deviceOutput);
    s->setPausedQuery(std::move(pausedQuery));
    return *world.setService<AudioService>(std::move(s));
}

AudioService& AudioService::of(World& world) {
    if (auto* s = world.service<AudioService>()) return *s;
    return install(world, false);
}

std::shared_ptr<ClipLibrary> AudioService::sharedLibrary() {
    // Reading the definitions takes a few milliseconds; clips come from the build's cooked
    // folder on first use (rendered only when a definition changed since) and stay in memory,
    // so every later engine in the process (tests) starts at once.
    static const std::shared_ptr<ClipLibrary> library = [] {
        auto lib = std::make_shared<ClipLibrary>();
        lib->setCookedFolder(std::filesystem::path(WOBBLE_COOKED_DIR) / "sounds");
        lib->loadGameData(WOBBLE_DATA_DIR);
        return lib;
    }();
    return library;
}

ClipPtr AudioService::findClip(std::string_view name) {
    World* w = World::current();
    AudioService* s = w ? w->service<AudioService>() : nullptr;
    ClipLibrary& lib = s ? s->clips() : *sharedLibrary();
    const std::string key(name);
    ClipPtr clip = lib.get(key);
    if (!clip) log::warning("audio: no clip named \"", key, "\"");
    return clip;
}

NullAudioDevice* AudioService::nullDevice() const { return dynamic_cast<NullAudioDevice*>(device_.get()); }

void AudioService::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    mixer_.setPaused(paused);
    device_->setPaused(paused);
}

void AudioService::followPause() {
    if (pausedQuery_) setPaused(pausedQuery_());
}

void AudioService::beginFrame() { followPause(); }

void AudioService::endFrame() {
    followPause();
    device_->advance(world_.time().unscaledDeltaTime());
}

}  // namespace engine
