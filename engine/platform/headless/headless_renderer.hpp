#pragma once
// Draws with SDL's software renderer into memory: no window, no video driver, and the same
// bytes on every run. Used by tests, --headless runs and QA scripts.
#include "engine/platform/sdl/sdl_renderer.hpp"

namespace engine {

class HeadlessRenderer : public SdlRenderer {
public:
    /// An output of w*h pixels, cleared to opaque black. Throws std::runtime_error on failure.
    explicit HeadlessRenderer(int w = 1920, int h = 1080);

    /// Changes the output size (textures are kept; the new output starts black).
    bool resize(int w, int h);

private:
    struct Host {
        SDL_Surface* surface;
        SDL_Renderer* renderer;
    };
    static Host makeHost();
    HeadlessRenderer(Host host, int w, int h);
};

}  // namespace engine
