#include "app/cli.hpp"

#include <charconv>
#include <cstdio>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/game_scenes.hpp"
#include "game/game_types.hpp"

namespace wobble {
namespace {

constexpr const char* kHelp =
    "Usage: wobble [options]\n"
    "  (no options)          play in a window (headless when there is no display)\n"
    "  --headless            run without a window\n"
    "  --frames N            run N frames and exit (headless default: 600)\n"
    "  --scene NAME          start in this scene instead of the start-up scene\n"
    "  --seed S              seed of the random source (default 1)\n"
    "  --settings PATH       settings file (default: the user's data folder)\n"
    "  --screenshot PATH     write a PNG of the last frame\n"
    "  --help                this text\n";

struct Options {
    bool headless = false;
    int frames = -1;
    std::string scene;
    std::uint64_t seed = 1;
    std::string settings;
    std::string screenshot;
};

bool parseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int fail(const std::string& msg) {
    std::fprintf(stderr, "wobble: %s\n%s", msg.c_str(), kHelp);
    return 2;
}

}  // namespace

int runCli(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(v) || !parseInt(v, n) || n < 0) return fail("--frames needs a count");
            o.frames = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v) || !parseInt(v, n)) return fail("--seed needs a number");
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--scene") {
            if (!value(o.scene)) return fail("--scene needs a name");
        } else if (a == "--settings") {
            if (!value(o.settings)) return fail("--settings needs a path");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a path");
        } else {
            return fail("unknown option " + a);
        }
    }

    engine::EngineConfig cfg;
    cfg.seed = o.seed;
    cfg.settingsPath = o.settings.empty() ? engine::SettingsStore::defaultPath() : o.settings;
    engine::Engine eng;
    std::string error;
    game::registerGameTypes();
    if (!eng.init(cfg, error)) {
        std::fprintf(stderr, "wobble: %s\n", error.c_str());
        return 2;
    }
    game::registerGameScenes(eng.world().scenes());

    if (!o.headless) {
        // The window backend is not wired in yet: say so and run headless.
        std::fprintf(stderr, "wobble: no window yet; running headless\n");
        o.headless = true;
    }
    const std::string first = o.scene.empty() ? "Startup" : o.scene;
    if (!eng.world().scenes().loadSceneNow(first)) {
        std::fprintf(stderr, "wobble: %s\n",
                     eng.world().scenes().lastError().empty() ? ("unknown scene " + first).c_str()
                                                              : eng.world().scenes().lastError().c_str());
        return 2;
    }
    eng.runFrames(o.frames < 0 ? 600 : o.frames);
    return eng.exitCode();
}

}  // namespace wobble
