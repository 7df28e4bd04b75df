// wobble in a browser page: the page calls main after the first tap (sound may only start after a
// gesture), then the browser's frames drive the loop. The page's script (web/shell.html,
// web/persist.js) keeps the settings folder in the browser's storage.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/cli.hpp"
#include "engine/base/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/sdl/desktop_device_services.hpp"
#include "engine/platform/sdl/sdl_window.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/game_start.hpp"
#include "game/game_types.hpp"

namespace {

// Where web/persist.js mounts the browser's storage before main runs.
constexpr const char* kSettingsPath = "/persist/settings.db";
// A frame after a long stall (a throttled or hidden tab) plays no more than this.
constexpr float kMaxFrameTime = 0.1f;

struct WebGame {
    engine::Engine eng;
    std::unique_ptr<engine::SdlWindow> window;
    double last = 0;
    bool homeShown = false;
    // The time the game's own work took, for the page's figures (wobble_frame_stats).
    long frames = 0;
    double workMs = 0;
};

// Lives as long as the page: the browser calls back into it after main has returned.
WebGame* web = nullptr;

void failPage(const std::string& message) {
    engine::log::error(message);
    MAIN_THREAD_EM_ASM({ if (Module.wobbleFailed) Module.wobbleFailed(UTF8ToString($0)); }, message.c_str());
}

void frame() {
    const double now = emscripten_get_now();
    const float dt = std::clamp(static_cast<float>((now - web->last) / 1000.0), 0.f, kMaxFrameTime);
    web->last = now;
    const bool open = wobble::windowFrame(web->eng, *web->window, dt);
    ++web->frames;
    web->workMs += emscripten_get_now() - now;
    if (!open || web->eng.quitRequested()) {
        // A page cannot close itself; the game stops and the page says so.
        emscripten_cancel_main_loop();
        MAIN_THREAD_EM_ASM({ if (Module.wobbleStopped) Module.wobbleStopped(); });
        return;
    }
    const engine::Scene* scene = web->eng.world().scenes().activeScene();
    if (!web->homeShown && scene && scene->name() == "Home") {
        web->homeShown = true;
        MAIN_THREAD_EM_ASM({ if (Module.wobbleHomeShown) Module.wobbleHomeShown(); });
    }
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // A hidden tab gets no frames; pausing also stops the sound and tells the behaviours.
    web->eng.setPaused(e->hidden != 0);
    if (!e->hidden) web->last = emscripten_get_now();
    return EM_FALSE;
}

}  // namespace

// For the page's own checks (the browser test): a stored whole number, and where a UI element is.
extern "C" {
EMSCRIPTEN_KEEPALIVE int wobble_setting_int(const char* key, int def) {
    return web ? web->eng.settings().getInt(key, def) : def;
}

/// The scene being played ("" before the first).
EMSCRIPTEN_KEEPALIVE const char* wobble_scene() {
    const engine::Scene* scene = web ? web->eng.world().scenes().activeScene() : nullptr;
    return scene ? scene->name().c_str() : "";
}

/// Frames played and the milliseconds of work they took since the last call, into out[0..1].
EMSCRIPTEN_KEEPALIVE void wobble_frame_stats(double* out) {
    out[0] = web ? static_cast<double>(web->frames) : 0;
    out[1] = web ? web->workMs : 0;
    if (web) {
        web->frames = 0;
        web->workMs = 0;
    }
}

/// The centre of the UI element at `path` in canvas pixels from the top left into out[0..1]; false
/// when there is none.
EMSCRIPTEN_KEEPALIVE int wobble_locate(const char* path, float* out) {
    if (!web) return 0;
    engine::GameObject* g = web->eng.world().find(path);
    engine::RectTransform* rect = g ? engine::RectTransform::of(*g) : nullptr;
    if (!rect || !rect->rootCanvas()) return 0;
    rect->refreshLayout();
    const engine::Vec2 c = rect->rootCanvas()->canvasToScreen(rect->worldRect().center());
    // The game's screen counts y from the bottom, the page from the top.
    out[0] = c.x;
    out[1] = static_cast<float>(engine::Screen::of(web->eng.world()).height()) - c.y;
    return 1;
}
}

int main() {
    web = new WebGame;
    engine::EngineConfig cfg;
    cfg.settingsPath = kSettingsPath;
    cfg.audioDevice = true;
    std::string error;
    game::registerGameTypes();
    if (!web->eng.init(cfg, error)) {
        failPage(error);
        return 2;
    }
    web->window = engine::SdlWindow::open();
    if (!web->window) {
        failPage("this browser cannot show the game (no WebGL)");
        return 2;
    }
    auto device = std::make_shared<engine::DesktopDeviceServices>();
    web->eng.world().setService<engine::DeviceServices>(device);
    engine::RenderService& render = engine::RenderService::of(web->eng.world());
    const glm::ivec2 out = web->window->outputSize();
    engine::Screen::of(web->eng.world()).setSize(out.x, out.y);
    // No vsync request: the browser's frames already pace the loop.
    render.setRenderer(web->window->createRenderer(false));
    render.setDrawEveryFrame(true);

    if (!wobble::registerScenes(web->eng.world().scenes(), error)) {
        failPage(error);
        return 2;
    }
    game::startGame(web->eng.world());
    if (!web->eng.world().scenes().loadSceneNow("Startup")) {
        failPage("the start-up scene failed to load: " + web->eng.world().scenes().lastError());
        return 2;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    web->last = emscripten_get_now();
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
