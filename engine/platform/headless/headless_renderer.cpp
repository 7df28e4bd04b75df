#include "engine/platform/headless/headless_renderer.hpp"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace engine {
namespace {

// The software renderer needs a surface to be born on; it then draws into a target texture
// so that the output can change size without losing textures.
SDL_Surface* makeHostSurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error(std::string("headless renderer: no surface: ") + SDL_GetError());
    return s;
}

SDL_Renderer* makeSoftwareRenderer(SDL_Surface* host) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(host);
    if (!r) {
        const std::string why = SDL_GetError();
        SDL_FreeSurface(host);
        throw std::runtime_error("headless renderer: no software renderer: " + why);
    }
    return r;
}

}  // namespace

HeadlessRenderer::Host HeadlessRenderer::makeHost() {
    SDL_Surface* s = makeHostSurface();
    return {s, makeSoftwareRenderer(s)};
}

HeadlessRenderer::HeadlessRenderer(int w, int h) : HeadlessRenderer(makeHost(), w, h) {}

HeadlessRenderer::HeadlessRenderer(Host host, int w, int h) : SdlRenderer(host.renderer, host.surface) {
    if (w <= 0 || h <= 0 || !resize(w, h))
        throw std::runtime_error("headless renderer: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                 " output");
}

bool HeadlessRenderer::resize(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    return useOffscreenTarget(w, h);
}

}  // namespace engine
