#include "engine/core/time.hpp"

#include <algorithm>

namespace engine {

void Time::advanceFrame(float realDt) {
    if (realDt < 0) realDt = 0;
    realtime_ += realDt;
    float capped = std::min(realDt, kMaximumDeltaTime);
    unscaledDeltaTime_ = capped;
    unscaledTime_ += capped;
    deltaTime_ = capped * timeScale_;
    time_ += deltaTime_;
    accumulator_ += deltaTime_;
    ++frameCount_;
}

int Time::takeFixedSteps() {
    // Fixed steps are game time: with a time scale of 0.5 they come half as often in real time.
    const double step = kFixedDeltaTime;
    int n = 0;
    while (accumulator_ + 1e-9 >= step && n < kMaxFixedStepsPerFrame) {
        accumulator_ -= step;
        ++n;
    }
    // A stall must not set off a burst of catch-up steps next frame either.
    if (n == kMaxFixedStepsPerFrame && accumulator_ > step) accumulator_ = 0;
    return n;
}

}  // namespace engine
