/*
 * Stands in for a sound card by pulling stereo samples from the feed on the caller's thread.
 */
#include "engine/platform/headless/null_audio_device.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

NullAudioDevice::NullAudioDevice(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), scratch_(2 * kChunkFrames) {}

void NullAudioDevice::advance(double seconds) {
    // Cleared before the early return, so a paused device reports silence.
    lastPeak_ = 0;
    if (paused_ || !std::isfinite(seconds) || seconds <= 0) return;
    pending_ += seconds * sampleRate_;
    // Frame times are capped by the loop; this cap only guards against a wild caller.
    pending_ = std::min(pending_, 10.0 * sampleRate_);
    // At 44100 Hz, 0.0125 s is 551.25 frames: chunks of 512 and 39, with 0.25 kept.
    auto frames = static_cast<std::int64_t>(pending_);
    pending_ -= static_cast<double>(frames);
    while (frames > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(frames, kChunkFrames));
        if (feed_) {
            feed_->render(scratch_.data(), n);
            for (int i = 0; i < 2 * n; ++i) lastPeak_ = std::max(lastPeak_, std::abs(scratch_[static_cast<std::size_t>(i)]));
        }
        framesPulled_ += static_cast<std::uint64_t>(n);
        frames -= n;
    }
}

}  // namespace engine
