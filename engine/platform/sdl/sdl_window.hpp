#pragma once
// The desktop window: SDL video, high-DPI aware, resizable, F11 for full screen. Turns SDL's
// events into PlatformEvents so nothing above this folder sees SDL.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/platform_events.hpp"
#include "engine/platform/sdl/sdl_renderer.hpp"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Wobble";
    int width = 1280;   ///< logical (window-manager) size
    int height = 720;
    bool fullscreen = false;  ///< full screen on the desktop's resolution
};

class SdlWindow {
public:
    /// Opens the window (starting SDL video). nullptr, with a log line, when it cannot.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// A renderer for this window: accelerated where there is a GPU, else software; vsync if asked.
    std::unique_ptr<SdlRenderer> createRenderer(bool vsync = true);

    /// Appends the events that arrived since the last call. Handles F11 itself.
    void pollEvents(PlatformEvents& out);
    /// Turns one SDL event into platform events (pollEvents uses it; tests feed it directly).
    void translate(const SDL_Event& event, PlatformEvents& out);

    /// Drawable size in pixels (larger than windowSize() on high-DPI screens).
    [[nodiscard]] glm::ivec2 outputSize() const;
    /// Size in window-manager units, the units SDL reports mouse positions in.
    [[nodiscard]] glm::ivec2 windowSize() const;
    void setFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const;
    [[nodiscard]] bool focused() const { return focused_; }
    [[nodiscard]] SDL_Window* sdlWindow() const { return window_; }

    /// False when there is no display to open a window on (no DISPLAY / WAYLAND_DISPLAY on
    /// Linux, SDL video cannot start, or only a dummy/offscreen driver is available).
    static bool displayAvailable();

private:
    explicit SdlWindow(SDL_Window* window);
    glm::vec2 toPixels(int x, int y) const;

    SDL_Window* window_ = nullptr;
    bool focused_ = true;
};

}  // namespace engine
