/*
 * Keeps SDL's video and event subsystems running for the life of one window: open() starts them,
 * the destructor stops them, and an open() that fails undoes its own start. Events go from
 * pollEvents() through translate(), which pushes at most one PlatformEvent for an SDL event and
 * drops those it has no use for. Mouse positions come out in drawable pixels, finger positions as
 * fractions of the window. The focus flag changes only while events are translated, so it is as
 * fresh as the last poll.
 */
#include "engine/platform/sdl/sdl_window.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/log.hpp"

namespace engine {
namespace {

void setInputHints() {
    // A touch must arrive once, as a touch: no fake mouse from fingers, no fake fingers from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Windows reads this while its video driver starts, so open() sets the hints before it
    // initialises SDL video.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

// An empty value counts as unset. Only the Linux branch of displayAvailable() calls this, hence
// maybe_unused elsewhere.
[[maybe_unused]] bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A null driver name, which SDL gives when video is not running, counts as not real.
bool isRealDriver(const char* driver) {
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

}  // namespace

bool SdlWindow::displayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return false;
#endif
    // With video already running its driver is simply asked, and SDL's start count stays
    // untouched.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return isRealDriver(SDL_GetCurrentVideoDriver());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = isRealDriver(SDL_GetCurrentVideoDriver());
    // Balances the start made just above for the probe; the driver name had to be read before
    // this.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options) {
    setInputHints();
    // SDL counts subsystem starts, so each success here needs exactly one matching quit: on the
    // failure path below or in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error("window: SDL video did not start: ", SDL_GetError());
        return nullptr;
    }
    // High DPI lets the drawable have more pixels than the window has units, which is why
    // toPixels() exists.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w) {
        log::error("window: cannot open a window: ", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlWindow>(new SdlWindow(w));
}

SdlWindow::SdlWindow(SDL_Window* window) : window_(window) {}

SdlWindow::~SdlWindow() {
    // The window has to go before the video subsystem that it belongs to.
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Tries an accelerated renderer, then software with the same vsync choice, then software without
// vsync. The caller owns the result, which draws into this window and should be destroyed before
// it.
std::unique_ptr<SdlRenderer> SdlWindow::createRenderer(bool vsync) {
    const Uint32 sync = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | sync);
    if (!r) {
        log::info("window: no accelerated renderer (", SDL_GetError(), "), using software");
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | sync);
    }
    // Covers a software renderer that was refused because of the vsync flag.
    if (!r) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        log::error("window: cannot create a renderer: ", SDL_GetError());
        return nullptr;
    }
    auto renderer = std::make_unique<SdlRenderer>(r);
    log::info("window: renderer ", renderer->name());
    return renderer;
}

glm::ivec2 SdlWindow::outputSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void SdlWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warning("window: cannot change full screen: ", SDL_GetError());
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// Scales window units to drawable pixels, each axis on its own. A 1280x720 window with a 2560x1440
// drawable has scale 2, so (100, 50) becomes (200, 100). A zero window size uses scale 1 to avoid
// dividing by zero.
glm::vec2 SdlWindow::toPixels(int x, int y) const {
    const glm::ivec2 logical = windowSize();
    const glm::ivec2 pixels = outputSize();
    const float sx = logical.x > 0 ? static_cast<float>(pixels.x) / static_cast<float>(logical.x) : 1.f;
    const float sy = logical.y > 0 ? static_cast<float>(pixels.y) / static_cast<float>(logical.y) : 1.f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

void SdlWindow::pollEvents(PlatformEvents& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, out);
}

// Leaving a case with break pushes the filled event at the end; return drops it.
void SdlWindow::translate(const SDL_Event& e, PlatformEvents& out) {
    using T = PlatformEvent::Type;
    PlatformEvent pe;
    switch (e.type) {
        case SDL_QUIT:
            pe.type = T::QuitRequested;
            break;
        // Going to the background on mobile is reported as losing focus, so users of the events
        // handle one case.
        case SDL_APP_WILLENTERBACKGROUND:
            focused_ = false;
            pe.type = T::FocusLost;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            focused_ = true;
            pe.type = T::FocusGained;
            break;
        case SDL_WINDOWEVENT:
            // The queue is shared by all SDL windows, so events of other windows are dropped.
            if (e.window.windowID != SDL_GetWindowID(window_)) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    pe.type = T::FocusLost;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    pe.type = T::FocusGained;
                    break;
                // SDL sends this for size changes made by the program as well as by the user. The
                // size is read again because the event carries window units, not pixels.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    pe.type = T::WindowResized;
                    pe.size = outputSize();
                    break;
                default: return;
            }
            break;
        case SDL_KEYDOWN:
            // A held key gives one KeyDown, not a stream of them.
            if (e.key.repeat) return;
            if (e.key.keysym.sym == SDLK_F11) {
                // The switch is done here, and the event only tells others about it.
                setFullscreen(!fullscreen());
                pe.type = T::KeyFullscreen;
            } else if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                pe.type = T::KeyBack;
            } else {
                pe.type = T::KeyDown;
                pe.key = SDL_GetKeyName(e.key.keysym.sym);
                // Keys without an SDL name are dropped here and on release alike.
                if (pe.key.empty()) return;
            }
            break;
        case SDL_KEYUP: {
            const SDL_Keycode sym = e.key.keysym.sym;
            // These keys never produced a KeyDown, so a KeyUp would have no partner.
            if (sym == SDLK_F11 || sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) return;
            pe.type = T::KeyUp;
            pe.key = SDL_GetKeyName(sym);
            if (pe.key.empty()) return;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Second guard beside the hints: a mouse event made from a finger would count the
            // touch twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            pe.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
            pe.position = toPixels(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            pe.type = T::MouseMove;
            pe.position = toPixels(e.motion.x, e.motion.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            pe.type = e.type == SDL_FINGERDOWN ? T::FingerDown : e.type == SDL_FINGERUP ? T::FingerUp : T::FingerMove;
            pe.fingerId = static_cast<std::int64_t>(e.tfinger.fingerId);
            // SDL already gives fingers as 0..1 fractions of the window, so toPixels() must not be
            // applied.
            pe.position = {e.tfinger.x, e.tfinger.y};
            break;
        default: return;
    }
    out.push(pe);
}

}  // namespace engine
