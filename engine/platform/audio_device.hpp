#pragma once
// The sound output of the platform. A device pulls interleaved stereo float frames from one
// feed: on the SDL backend from its audio thread, headless from advance() on the game thread.
// No device failing to open is ever an error: it becomes a silent device that still pulls.

namespace engine {

/// Something that fills the device's buffers (the mixer). Called from the device's thread.
class AudioFeed {
public:
    virtual ~AudioFeed() = default;
    /// Overwrites `frames` interleaved stereo frames; must not block for long or allocate.
    virtual void render(float* interleavedStereo, int frames) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Starts pulling from `feed` (not owned; nullptr detaches). Detach before the feed dies.
    virtual void attach(AudioFeed* feed) = 0;
    /// True when an output device is open; false for the null device and when none opened.
    [[nodiscard]] virtual bool hasSound() const = 0;
    /// Frames per second the feed is asked for.
    [[nodiscard]] virtual int sampleRate() const = 0;
    /// Called once a frame by the frame loop with the frame's real time: a device without a
    /// thread of its own pulls that much audio now, so the mixer runs headless too.
    virtual void advance(double seconds) = 0;
    /// Stops (true) or resumes pulling, for example while the window has lost focus.
    virtual void setPaused(bool paused) = 0;
};

}  // namespace engine
