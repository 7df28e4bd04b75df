#pragma once
// The world's sound: the clip library (loaded once per process and shared by every engine),
// the mixer and the output device. Headless worlds get the null device, which the frame loop
// advances by each frame's unscaled time at the end of the frame, so mixing repeats exactly
// and tests can look at the mixer; a windowed game gets the SDL device.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/world.hpp"

namespace engine {

class AudioDevice;
class NullAudioDevice;

class AudioService : public Service {
public:
    /// `deviceOutput` opens the SDL device (falling back to silence when none opens); otherwise
    /// the null device. `clips` defaults to the process-wide library.
    explicit AudioService(World& world, bool deviceOutput = false, std::shared_ptr<ClipLibrary> clips = {});
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// Makes the world's service and joins it to the frame phases; once per world (the engine does it).
    static AudioService& install(World& world, bool deviceOutput, std::function<bool()> pausedQuery = {});
    /// The world's service; a headless one is made on first use for worlds without an Engine.
    static AudioService& of(World& world);
    /// Every clip of data/sounds and data/music, read once per process (rendered on first use).
    static std::shared_ptr<ClipLibrary> sharedLibrary();
    /// The clip of that name from the current world's library (or the shared one); nullptr and
    /// one log line when there is none.
    static ClipPtr findClip(std::string_view name);

    [[nodiscard]] ClipLibrary& clips() { return *clips_; }
    [[nodiscard]] Mixer& mixer() { return mixer_; }
    [[nodiscard]] AudioDevice& device() { return *device_; }
    /// The null device when the service runs headless (tests read what came out), else nullptr.
    [[nodiscard]] NullAudioDevice* nullDevice() const;

    /// Holds every voice (and the device) while the game is paused; resumes them after.
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const { return paused_; }
    /// Asked each frame whether the game is paused (the engine's focus state).
    void setPausedQuery(std::function<bool()> query) { pausedQuery_ = std::move(query); }

    void beginFrame() override;
    /// Pulls the frame's unscaled time of audio through a device without a thread of its own.
    void endFrame() override;

private:
    void followPause();

    World& world_;
    std::shared_ptr<ClipLibrary> clips_;
    Mixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    std::function<bool()> pausedQuery_;
    bool paused_ = false;
};

}  // namespace engine
