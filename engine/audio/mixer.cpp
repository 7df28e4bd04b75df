/*
 * Plays up to kMaxVoices clips at once in a fixed array of slots and sums them into interleaved
 * stereo. The game thread starts, changes and stops voices through ids, while mix() advances them
 * and fills the output; one mutex guards all the shared state. A voice that ends inside mix() is
 * only marked as not playing, and its clip stays until a later play(), stopAll() or the mixer's
 * end lets it go, so mixing does not free sample memory.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// An id holds the slot in its low 6 bits and the slot's generation in the other 26. Slot 5 in
// generation 3 is 3 * 64 + 5 = 197.
constexpr int kSlotBits = 6;
static_assert((1 << kSlotBits) == Mixer::kMaxVoices);
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kMaxGeneration = (1u << (32 - kSlotBits)) - 1;

VoiceId makeId(std::size_t slot, std::uint32_t generation) {
    return (generation << kSlotBits) | static_cast<std::uint32_t>(slot);
}

// Non-finite values are caught first, since NaN would pass through std::clamp and spread into the
// mixed output.
float sanitizeVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float sanitizePitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, 16.0f) : 1.0f; }

// Linear below the knee; above it, bends smoothly toward 1 and never past it.
inline float softClip(float x) {
    const float a = std::abs(x);
    if (a <= Mixer::kLimiterKnee) return x;
    const float room = 1.0f - Mixer::kLimiterKnee;
    // At the knee tanh is 0 with slope 1, so the curve joins the straight part without a step or a
    // corner. With a knee of 0.8, say, an input of 1.2 gives 0.8 + 0.2 * tanh(2), about 0.993.
    const float y = Mixer::kLimiterKnee + room * std::tanh((a - Mixer::kLimiterKnee) / room);
    return std::copysign(y, x);
}

}  // namespace

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate),
      // A full swing of volume takes 5 ms: quick enough to feel immediate, slow enough not to click.
      rampStep_(1.0f / (0.005f * static_cast<float>(sampleRate > 0 ? sampleRate : kDefaultSampleRate))) {}

// Turns an id into its voice, or null once that voice has ended or its slot has been taken over,
// which makes calls with old ids harmless. The caller must hold the mutex, and the pointer is good
// only while it does.
Mixer::Voice* Mixer::find(VoiceId id) {
    if (id == kNoVoice) return nullptr;
    Voice& v = voices_[id & kSlotMask];
    return (v.playing && v.generation == (id >> kSlotBits)) ? &v : nullptr;
}
const Mixer::Voice* Mixer::find(VoiceId id) const { return const_cast<Mixer*>(this)->find(id); }

VoiceId Mixer::play(ClipPtr clip, float volume, float pitch, bool loop) {
    if (!clip || clip->empty() || clip->sampleRate <= 0) return kNoVoice;
    // Clips of finished voices are released here, on the game thread, after the lock is gone.
    std::array<ClipPtr, kMaxVoices> released;
    VoiceId id = kNoVoice;
    {
        std::lock_guard lock(mutex_);
        Voice* slot = nullptr;
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = voices_[i];
            if (!v.playing) {
                // Each finished slot has its own place in `released`, so no clip is destroyed by
                // an overwrite while the lock is held.
                released[i] = std::move(v.clip);
                if (!slot) slot = &v;
            }
        }
        if (!slot) {
            // With no free slot, the non-looping voice that started first gives way. Loops are
            // never taken, so if every slot loops, nothing plays.
            for (auto& v : voices_)
                if (!v.loop && (!slot || v.order < slot->order)) slot = &v;
            // Index 0 is free here: this branch runs only when all slots were playing, so the loop
            // above moved nothing out.
            if (slot) released[0] = std::move(slot->clip);
        }
        if (slot) {
            const auto index = static_cast<std::size_t>(slot - voices_.data());
            // The new generation makes ids of the slot's former voice stop matching. It wraps to 1
            // and not to 0, so an id is never just a bare slot number.
            slot->generation = slot->generation >= kMaxGeneration ? 1 : slot->generation + 1;
            slot->clip = std::move(clip);
            slot->position = 0;
            // Gain starts at the target, so a new sound keeps its attack; only later volume
            // changes are ramped.
            slot->volume = slot->gain = sanitizeVolume(volume);
            slot->pitch = sanitizePitch(pitch);
            slot->loop = loop;
            slot->playing = true;
            slot->order = nextOrder_++;
            id = makeId(index, slot->generation);
        }
    }
    // `clip` is moved from only when a slot was found, so its name can still be read here.
    if (id == kNoVoice) log::warning("audio: every voice holds a loop; '", clip->name, "' not played");
    return id;
}

void Mixer::stop(VoiceId id) {
    ClipPtr released;
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) {
        v->playing = false;
        released = std::move(v->clip);
    }
    // `released` is destroyed after the lock guard: declared first, destroyed last.
}

void Mixer::stopAll() {
    // Declared before the lock guard for the same reason as in stop(): the clips are let go after
    // the unlock.
    std::array<ClipPtr, kMaxVoices> released;
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        voices_[i].playing = false;
        released[i] = std::move(voices_[i].clip);
    }
}

void Mixer::setVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    // Sets only the target; mixVoice() moves the actual gain toward it frame by frame.
    if (Voice* v = find(id)) v->volume = sanitizeVolume(volume);
}

void Mixer::setPitch(VoiceId id, float pitch) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) v->pitch = sanitizePitch(pitch);
}

void Mixer::setLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(id)) v->loop = loop;
}

bool Mixer::isPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return find(id) != nullptr;
}

float Mixer::positionSeconds(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(id);
    // Position counts the clip's own frames, so the clip's rate is the divisor, whatever the
    // mixer's rate or the pitch.
    return v ? static_cast<float>(v->position / v->clip->sampleRate) : 0.0f;
}

double Mixer::positionFrames(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = find(id);
    // The -1 tells a voice that has ended from one still at frame 0.
    return v ? v->position : -1.0;
}

void Mixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}
bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = sanitizeVolume(volume);
}
float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

int Mixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.playing; }));
}

std::uint64_t Mixer::framesMixed() const {
    std::lock_guard lock(mutex_);
    return framesMixed_;
}

float Mixer::lastPeak() const {
    std::lock_guard lock(mutex_);
    return lastPeak_;
}

// Adds the voice into the left slots of `out` (the mono bus) and advances it.
void Mixer::mixVoice(Voice& v, float* out, int frames) {
    const float* s = v.clip->samples.data();
    const std::size_t n = v.clip->samples.size();
    const double length = static_cast<double>(n);
    // Clip frames per output frame: a 24 kHz clip at pitch 1 in a 48 kHz mixer moves 0.5 each
    // time. At pitch 0 the voice stays where it is and never ends.
    const double step = static_cast<double>(v.pitch) * v.clip->sampleRate / sampleRate_;
    double pos = v.position;
    float gain = v.gain;
    const float target = v.volume;
    for (int f = 0; f < frames; ++f) {
        const auto i0 = static_cast<std::size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        const float a = s[i0];
        // The last sample blends into the first one for a loop, which hides the seam, and into
        // silence otherwise. Position 2.5 gives the midpoint of samples 2 and 3.
        const float b = i0 + 1 < n ? s[i0 + 1] : (v.loop ? s[0] : 0.0f);
        // min and max stop the ramp exactly on the target, so the gain cannot swing around it.
        if (gain != target) gain = gain < target ? std::min(gain + rampStep_, target) : std::max(gain - rampStep_, target);
        out[2 * f] += (a + (b - a) * frac) * gain;
        pos += step;
        if (pos >= length) {
            if (!v.loop) {
                v.playing = false;  // the clip stays until the game thread reuses the slot
                break;
            }
            // One step may span a short clip several times, so a single subtraction would not do:
            // with length 4, position 13 wraps to 1.
            pos = std::fmod(pos, length);
        }
    }
    v.position = pos;
    v.gain = gain;
}

void Mixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    framesMixed_ += static_cast<std::uint64_t>(frames);
    // While paused, the output is silent and voices keep their position and gain, but the frame
    // count goes on.
    if (paused_) {
        lastPeak_ = 0.0f;
        return;
    }
    for (auto& v : voices_)
        if (v.playing) mixVoice(v, out, frames);
    float peak = 0.0f;
    for (int f = 0; f < frames; ++f) {
        // Master volume comes before the limiter, so turning it down also lessens the bending of
        // loud passages. The mono sum is then copied to both channels, and the peak is measured on
        // what is really output.
        const float y = softClip(out[2 * f] * master_);
        out[2 * f] = out[2 * f + 1] = y;
        peak = std::max(peak, std::abs(y));
    }
    lastPeak_ = peak;
}

}  // namespace engine
