#pragma once
// Game and real time of the frame loop.

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.f / 3.f;
    static constexpr int kMaxFixedStepsPerFrame = 8;

    /// Scaled game seconds since start.
    [[nodiscard]] float time() const { return static_cast<float>(time_); }
    /// Scaled seconds of this frame (the fixed step inside fixedUpdate).
    [[nodiscard]] float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    [[nodiscard]] float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Real seconds since the run started (not affected by the time scale).
    [[nodiscard]] float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
    [[nodiscard]] double timeAsDouble() const { return time_; }
    [[nodiscard]] double realtimeAsDouble() const { return realtime_; }
    [[nodiscard]] float timeScale() const { return timeScale_; }
    /// 0 freezes game time, fixed steps, tweens and game-time waits; real-time waits go on.
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    [[nodiscard]] float fixedDeltaTime() const { return kFixedDeltaTime; }
    [[nodiscard]] float fixedTime() const { return static_cast<float>(fixedTime_); }
    [[nodiscard]] long long frameCount() const { return frameCount_; }
    [[nodiscard]] bool inFixedStep() const { return inFixedStep_; }

    /// Frame loop only: advances the clocks by one frame of `realDt` real seconds.
    void advanceFrame(float realDt);
    /// Frame loop only: how many fixed steps this frame runs (consumes the accumulator).
    int takeFixedSteps();
    void beginFixedStep() { inFixedStep_ = true; }
    void endFixedStep() {
        inFixedStep_ = false;
        fixedTime_ += kFixedDeltaTime;
    }
    /// Frame loop only: starts the clocks again (a relaunch).
    void reset() { *this = Time(); }

private:
    double time_ = 0, unscaledTime_ = 0, realtime_ = 0, fixedTime_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double accumulator_ = 0;
    long long frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
