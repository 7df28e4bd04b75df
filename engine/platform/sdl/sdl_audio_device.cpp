/*
 * Plays an AudioFeed through SDL's callback thread, or through a null device when SDL cannot open
 * an output. device_ is the switch: while it is 0, calls go to fallback_, otherwise to SDL. feed_
 * is shared with the audio thread and is changed only under the device lock.
 */
#include "engine/platform/sdl/sdl_audio_device.hpp"

#include <SDL.h>

#include <cstring>

#include "engine/base/log.hpp"

namespace engine {

// sampleRate_ is declared before fallback_, so the fallback gets the corrected rate.
SdlAudioDevice::SdlAudioDevice(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 44100), fallback_(sampleRate_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info("no sound: ", SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sampleRate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 23 ms: short enough for taps to feel immediate
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants, so the mixer's rate holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        log::info("no sound: ", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return;
    }
    // SDL opens devices paused; until attach() the callback plays silence.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::attach(AudioFeed* feed) {
    if (device_ == 0) {
        fallback_.attach(feed);
        return;
    }
    // SDL holds this lock during the callback, so once attach() returns the previous feed is no
    // longer in use.
    SDL_LockAudioDevice(device_);
    feed_ = feed;
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::advance(double seconds) {
    if (device_ == 0) fallback_.advance(seconds);
}

void SdlAudioDevice::setPaused(bool paused) {
    if (device_ == 0) fallback_.setPaused(paused);
    else SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::callback(void* self, unsigned char* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // One frame is two floats, 8 bytes: 8192 bytes are 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (device->feed_) device->feed_->render(reinterpret_cast<float*>(stream), frames);
    else std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace engine
