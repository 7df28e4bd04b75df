/*
 * Turns the command line into one run: validating the data, running a QA script, playing at
 * random, or playing the game itself. runCli parses the arguments into Options; the first three
 * kinds then hand over to their own function before this code sets up an engine or window. The
 * play path starts the engine, then the window, device services and renderer, then registers the
 * scenes, starts the game and loads the first scene. From there playInWindow repeats windowFrame,
 * or, without a window, the engine runs a fixed number of frames. Problems come back as exit codes
 * rather than exceptions.
 */
#include "app/cli.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/platform/font_rasterizer.hpp"
#include "engine/platform/sdl/desktop_device_services.hpp"
#include "engine/platform/sdl/sdl_window.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/input/input_state.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/runtime/engine_types.hpp"
#include "engine/runtime/qa_script.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/game_scenes.hpp"
#include "game/game_start.hpp"
#include "game/game_types.hpp"
#include "game/localisation/table_check.hpp"

namespace wobble {

// Loader errors are joined into one string, separated by line breaks, because the callers show a
// single message. On success error keeps whatever it held.
bool registerScenes(engine::SceneManager& scenes, std::string& error) {
    game::registerGameScenes(scenes);
    std::vector<engine::LoadError> errors;
    if (!engine::defaultSceneLoader().registerScenes(scenes, errors)) {
        std::string out;
        for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e.text();
        error = out;
        return false;
    }
    return true;
}

bool windowFrame(engine::Engine& eng, engine::SdlWindow& window, float dt) {
    engine::World& w = eng.world();
    engine::PlatformEvents events;
    window.pollEvents(events);
    // Quitting wins over the rest of the batch: neither the input nor the game sees anything from
    // this pass.
    if (events.has(engine::PlatformEvent::Type::QuitRequested)) return false;
    // Zero means focus did not change, so the pause state stays as it is; a negative change pauses
    // and a positive one resumes.
    if (const int change = events.focusChange()) eng.setPaused(change < 0);
    const glm::ivec2 out = window.outputSize();
    // The screen takes the new size before the events are applied with that same size, so input
    // and the coming frame agree on it after a resize.
    if (out != engine::Screen::of(w).size()) engine::Screen::of(w).setSize(out.x, out.y);
    // Applied even while paused, so events that arrive during a pause still reach the input state;
    // only the game's frame is skipped.
    eng.input().applyPlatformEvents(events, out.x, out.y);
    if (!eng.paused()) eng.frame(dt);
    return true;
}

namespace {

// Printed to stdout for --help and to stderr after a usage error. The defaults named in the text
// (600 frames, seed 1) are plain words here; the values live in runCli and Options, so change both
// together.
constexpr const char* kHelp =
    "Usage: wobble [options]\n"
    "       wobble validate\n"
    "       wobble --script FILE [--seed S] [--settings PATH]\n"
    "       wobble --monkey SECONDS [--seed S] [--settings PATH]\n"
    "  (no options)          play in a window (headless when there is no display)\n"
    "  --headless            run without a window\n"
    "  --frames N            run N frames and exit (headless default: 600)\n"
    "  --scene NAME          start in this scene instead of the start-up scene\n"
    "  --seed S              seed of the random source (default 1)\n"
    "  --settings PATH       settings file (default: the user's data folder)\n"
    "  --screenshot PATH     write a PNG of the last frame\n"
    "  --draw-every-frame    headless: draw every frame, as a window would (for measuring;\n"
    "                        otherwise only frames whose pixels are asked for are drawn)\n"
    "  --language CODE       the device language to report (two letters, e.g. es)\n"
    "  --demo                the programmer's demo of the engine (sprites, text, UI)\n"
    "  --script FILE         run a QA script headless (docs/qa-scripts.md); exit 1 when an\n"
    "                        expectation fails, 2 when the script is malformed\n"
    "  --monkey SECONDS      play headless at random over every scene for that long; exit 1 on\n"
    "                        any error line, broken invariant or lost save\n"
    "  validate              load every scene and template and list every error (exit 1 if any)\n"
    "  --help                this text\n";

// What the command line asked for. An empty string or a negative number means the option was not
// given, which is how runCli tells modes apart and finds combinations that do not fit.
struct Options {
    bool headless = false;
    // -1 stands for no limit in a window and for the default count when headless; 0 is a real
    // request for no frames.
    int frames = -1;
    std::string scene;
    std::uint64_t seed = 1;
    std::string settings;
    std::string screenshot;
    bool drawEveryFrame = false;
    std::string script;
    // Any value from 0 up selects the monkey run, so 0 cannot serve as "not given".
    double monkeySeconds = -1;
    std::string language;
    bool demo = false;
};

// Accepts a decimal number only when it fills the whole string. For "12x" the conversion stops at
// the x, so the end pointer check fails; an empty string, a leading space or plus sign, and a
// value too big for long long fail too. Callers must ignore out after a false result, since "12x"
// has already stored 12.
bool parseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Returns the exit code for bad usage, so a caller can report and leave in one statement.
int fail(const std::string& msg) {
    std::fprintf(stderr, "wobble: %s\n%s", msg.c_str(), kHelp);
    return 2;
}

/// The needs as scripts name them (their settings names) and the static fields that hold them.
engine::QaGameHooks qaHooks() {
    engine::QaGameHooks hooks;
    // Runs the same two steps as the play path in runCli, in the same order, so scripts meet the
    // same scenes and game start. A failed registration stops before the game is started.
    hooks.setup = [](engine::Engine& eng, std::string& error) {
        if (!registerScenes(eng.world().scenes(), error)) return false;
        game::startGame(eng.world());
        return true;
    };
    // The happiness field is spelled with one "s" in the game.
    hooks.needs = {{"food", "Pet.food"},
                   {"health", "Pet.health"},
                   {"happiness", "Pet.happines"},
                   {"energy", "Pet.energy"},
                   {"dirty", "Pet.dirty"}};
    hooks.neverNegative = {"coin"};
    hooks.singletons = {"GameLoadingScreen"};
    return hooks;
}

// Gathers the problems from the scene loader and from the text tables before deciding the result,
// so one run lists both kinds. Two loader errors and one table error print "3 error(s)" and return
// 1.
int runValidate() {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::SceneLoader& loader = engine::defaultSceneLoader();
    std::vector<engine::LoadError> errors = loader.validateAll();
    for (const auto& e : errors) std::printf("%s\n", e.text().c_str());
    const std::vector<std::string> tableErrors = game::validateLocalisationTables(WOBBLE_DATA_DIR);
    for (const auto& e : tableErrors) std::printf("%s\n", e.c_str());
    // Scenes in the list that nothing builds are not errors yet (the minigames come later),
    // but they would fail when loaded: say so.
    int missing = 0;
    {
        // A throwaway world whose scene manager is filled in the same order as for play. Its block
        // ends its life before the summary is printed.
        engine::World scratch;
        scratch.makeCurrent();
        game::registerGameScenes(scratch.scenes());
        // Errors of this second pass are neither printed nor counted; the count rests on
        // validateAll above, and this pass only serves to learn which names are known.
        std::vector<engine::LoadError> ignored;
        loader.registerScenes(scratch.scenes(), ignored);
        for (const auto& name : scratch.scenes().sceneList())
            if (!scratch.scenes().hasScene(name)) {
                std::printf("warning: scenes/index.json: scene \"%s\" has neither a file nor a scene in code\n",
                            name.c_str());
                // Counted apart from the errors: five missing scenes and no errors still give exit
                // code 0.
                ++missing;
            }
    }
    std::printf("validate: %zu error(s), %d scene(s) without data\n", errors.size() + tableErrors.size(), missing);
    return errors.empty() && tableErrors.empty() ? 0 : 1;
}

// Reads the whole script into memory and hands it to the QA runner, whose result becomes the exit
// code. A file that cannot be opened gives 2 before any game type is registered.
int runScript(const Options& o) {
    std::ifstream in(o.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "wobble: cannot read the script %s\n", o.script.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    game::registerGameTypes();
    engine::QaRunOptions options;
    options.settingsPath = o.settings;
    options.seed = o.seed;
    return engine::runQaScript(text.str(), options, qaHooks(), std::cout);
}

/// The monkey is a QA command; the run prints its JSON lines like a script.
int runMonkey(const Options& o) {
    game::registerGameTypes();
    engine::QaRunOptions options;
    options.settingsPath = o.settings;
    options.seed = o.seed;
    // The cast to a whole number matters for the text: 30 seconds becomes "monkey 30", whereas
    // to_string on the double would give "monkey 30.000000".
    return engine::runQaScript("monkey " + std::to_string(static_cast<long long>(o.monkeySeconds)), options, qaHooks(),
                               std::cout);
}

/// A plain screen with the message, until the window is closed. Exit code 2.
int showErrorScreen(engine::SdlWindow& window, engine::Renderer& r, const std::string& message) {
    engine::log::error(message);
    engine::FontRasterizer fonts;
    engine::TextureId texture = 0;
    // Starting at zero makes the first pass see a changed size and build the text, as long as the
    // output is not empty.
    glm::ivec2 size{0, 0}, textSize{0, 0};
    for (;;) {
        engine::PlatformEvents events;
        window.pollEvents(events);
        if (events.has(engine::PlatformEvent::Type::QuitRequested) || events.has(engine::PlatformEvent::Type::KeyBack))
            break;
        if (r.outputSize() != size) {  // wrap the text again for the new width
            size = r.outputSize();
            engine::TextStyle style;
            // The text scales with the window but stays legible in a small one. At 1920x1080 the
            // letters are 36 pixels and lines wrap at 1920 - 72 = 1848; at a height of 300 the
            // floor of 16 applies instead of 10.
            style.pixelSize = std::max(16, size.y / 30);
            style.wrapWidth = std::max(64, size.x - 2 * style.pixelSize);
            auto bitmap = fonts.render("Wobble could not start.\n\n" + message, style);
            r.destroyTexture(texture);
            // An empty bitmap leaves the handle at 0, and the drawing below is then skipped while
            // the background is still shown.
            texture = bitmap->width > 0 ? r.createTexture(bitmap->width, bitmap->height, bitmap->rgba.data(), true) : 0;
            textSize = {bitmap->width, bitmap->height};
        }
        r.beginFrame();
        r.clear({40, 48, 72, 255});
        if (texture) {
            // Centres the text at its own pixel size: text 800 wide in a 1920 window runs from x =
            // 560 to 1360.
            const float x0 = static_cast<float>(size.x - textSize.x) / 2, y0 = static_cast<float>(size.y - textSize.y) / 2;
            const float x1 = x0 + static_cast<float>(textSize.x), y1 = y0 + static_cast<float>(textSize.y);
            const engine::Vertex v[4] = {{x0, y0, 255, 255, 255, 255, 0, 0}, {x1, y0, 255, 255, 255, 255, 1, 0},
                                         {x1, y1, 255, 255, 255, 255, 1, 1}, {x0, y1, 255, 255, 255, 255, 0, 1}};
            // Two triangles sharing the diagonal from the top left to the bottom right corner make
            // up the rectangle.
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            r.drawGeometry(texture, v, 4, idx, 6);
        }
        r.present();
        // Nothing moves on this screen, so the pause keeps the loop to about 33 passes a second at
        // most.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    r.destroyTexture(texture);
    return 2;
}

/// Plays in the window until it is closed (or `frames` frames, when given).
int playInWindow(engine::Engine& eng, engine::SdlWindow& window, int frames) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // A negative count means no limit. Passes made while paused count towards the limit as well,
    // and a quit asked for by the game is seen before the next pass starts.
    for (int n = 0; (frames < 0 || n < frames) && !eng.quitRequested(); ++n) {
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        // Moved on even when the game is paused, so the first step after a pause covers about one
        // pass instead of the whole time away.
        last = now;
        if (!windowFrame(eng, window, dt)) break;
        // No game frame ran in this pass, so waiting here keeps a paused window from spinning
        // while it still polls events some 20 times a second.
        if (eng.paused()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return eng.exitCode();
}

}  // namespace

int runCli(const std::vector<std::string>& args) {
    // Recognised only as the first argument and only on its own; anywhere else the word ends up as
    // an unknown option.
    if (!args.empty() && args[0] == "validate") {
        if (args.size() > 1) return fail("validate takes no options");
        return runValidate();
    }
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the argument after the current option and moves i onto it, so the loop does not
        // read it again as an option. False when the option was the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            // The upper bound keeps the count well inside an int, so the cast below cannot change
            // it.
            if (!value(v) || !parseInt(v, n) || n < 0 || n > 100000000) return fail("--frames needs a count");
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v) || !parseInt(v, n)) return fail("--seed needs a number");
            // Negative seeds are accepted and wrap around: -1 becomes 18446744073709551615.
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--scene") {
            if (!value(o.scene)) return fail("--scene needs a name");
        } else if (a == "--settings") {
            // An empty path would otherwise mean "the default", silently the player's own store.
            if (!value(o.settings) || o.settings.empty()) return fail("--settings needs a file path");
            // With an error code the check does not throw; a path that does not exist yet simply
            // counts as not a folder and is accepted.
            std::error_code ec;
            if (std::filesystem::is_directory(o.settings, ec))
                return fail("--settings " + o.settings + " is a folder; it needs a file path");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a path");
        } else if (a == "--monkey") {
            if (!value(v) || !parseInt(v, n) || n < 0 || n > 24 * 3600) return fail("--monkey needs a number of seconds");
            o.monkeySeconds = static_cast<double>(n);
        } else if (a == "--language") {
            if (!value(o.language)) return fail("--language needs a code");
        } else if (a == "--script") {
            if (!value(o.script)) return fail("--script needs a file");
        } else {
            return fail("unknown option " + a);
        }
    }
    // Tested before the script, and it refuses one, so the two modes cannot both be asked for.
    if (o.monkeySeconds >= 0) {
        if (!o.script.empty() || o.frames >= 0 || !o.scene.empty() || !o.screenshot.empty() || o.drawEveryFrame)
            return fail("--monkey takes only --seed and --settings");
        return runMonkey(o);
    }
    if (!o.script.empty()) {
        if (o.frames >= 0 || !o.scene.empty() || !o.screenshot.empty() || o.drawEveryFrame)
            return fail("--script takes only --seed and --settings (the script says the rest)");
        return runScript(o);
    }

    engine::EngineConfig cfg;
    cfg.seed = o.seed;
    cfg.settingsPath = o.settings.empty() ? engine::SettingsStore::defaultPath() : o.settings;
    // Sound goes to the speakers only when the game is played in a window.
    cfg.audioDevice = !o.headless && engine::SdlWindow::displayAvailable();
    engine::Engine eng;
    std::string error;
    game::registerGameTypes();
    if (!eng.init(cfg, error)) {
        std::fprintf(stderr, "wobble: %s\n", error.c_str());
        return 2;
    }

    // Stays null for a headless run and when no window could be opened. The code below asks this
    // pointer, not the option, which kind of run it is.
    std::unique_ptr<engine::SdlWindow> window;
    if (!o.headless) {
        if (engine::SdlWindow::displayAvailable()) window = engine::SdlWindow::open();
        if (!window) {
            std::fprintf(stderr, "wobble: no display for a window; running headless\n");
            o.headless = true;
        }
    }
    // The device the game asks for vibration, language and pages; headless runs open no pages.
    engine::DesktopDeviceOptions device;
    device.allowOpenUrl = window != nullptr;
    auto deviceServices = std::make_shared<engine::DesktopDeviceServices>(device);
    if (!o.language.empty()) deviceServices->setLanguageOverride(o.language);
    eng.world().setService<engine::DeviceServices>(deviceServices);
    engine::RenderService& render = engine::RenderService::of(eng.world());
    // The screen gets its real size before a scene is loaded, so the first scene already starts
    // with the window's dimensions.
    if (window) {
        const glm::ivec2 out = window->outputSize();
        engine::Screen::of(eng.world()).setSize(out.x, out.y);
        render.setRenderer(window->createRenderer(true));
        render.setDrawEveryFrame(true);
    } else if (o.drawEveryFrame) {
        render.setDrawEveryFrame(true);
    }
    // In a window the player sees what went wrong; headless it goes to stderr with exit code 2.
    auto refuse = [&](const std::string& message) {
        if (window && render.renderer()) return showErrorScreen(*window, *render.renderer(), message);
        std::fprintf(stderr, "wobble: %s\n", message.c_str());
        return 2;
    };

    // Scenes are registered before the game starts and before one is loaded by name.
    if (!registerScenes(eng.world().scenes(), error)) return refuse(error);
    game::startGame(eng.world());
    // A scene that fails to load leaves the current one running (the engine logs why); a
    // headless run still ends with the message and exit code 2, so tools notice.
    std::string failedScene;
    // Only notes the failure while the game runs; the text is looked at after the last frame. A
    // later failure replaces an earlier one.
    eng.world().scenes().onLoadFailed = [&](const std::string& name, const std::string& message) {
        failedScene = "scene \"" + name + "\" failed to load:\n" + message;
    };
    if (o.demo) {
        // The demo is a data scene outside the game's list, so it is registered by hand.
        eng.world().scenes().registerScene("Demo", [](engine::World& w, engine::Scene&, std::string& err) {
            std::vector<engine::LoadError> errs;
            if (engine::defaultSceneLoader().loadSceneFile(w, "Demo", errs)) return true;
            for (const engine::LoadError& e : errs) err += (err.empty() ? "" : "\n") + e.text();
            return false;
        });
    }
    // The demo wins over --scene when both are given; with neither, the start-up scene is loaded.
    const std::string first = o.demo ? "Demo" : o.scene.empty() ? "Startup" : o.scene;
    if (!eng.world().scenes().loadSceneNow(first)) {
        // An empty error text is taken to mean that the name is not registered; otherwise the
        // loader's own message is shown.
        const std::string& e = eng.world().scenes().lastError();
        return refuse(e.empty() ? "unknown scene " + first : "scene \"" + first + "\" failed to load:\n" + e);
    }

    int code = 0;
    if (window) {
        code = playInWindow(eng, *window, o.frames);
    } else {
        eng.runFrames(o.frames < 0 ? 600 : o.frames);
        code = eng.exitCode();
    }
    // Comes before the screenshot, so a headless run with a failed scene writes no picture and
    // returns 2 whatever the engine's own exit code was.
    if (!failedScene.empty() && !window) return refuse(failedScene);
    if (!o.screenshot.empty() && !render.screenshot(o.screenshot)) {
        std::fprintf(stderr, "wobble: could not write the screenshot %s\n", o.screenshot.c_str());
        // A failing exit code from the game is kept; only a 0 is turned into 1.
        return code ? code : 1;
    }
    return code;
}

}  // namespace wobble
