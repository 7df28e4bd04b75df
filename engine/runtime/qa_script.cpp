/*
 * Runs a parsed script against a live engine and writes each command's outcome as one JSON line,
 * then a closing line with totals and the exit code. The entry point at the bottom builds a
 * Runner, which parses the script, starts the engine and hands the commands one by one to execute.
 * Commands that name objects resolve them through matches, while reads go through query, whose
 * answers expect compares with the script's value. A relaunch destroys and rebuilds the engine, so
 * whatever must outlive it (settings path, screen size, platform, language, clock offset) is kept
 * in the Runner and applied again by launch. The settings path must exist before the first launch,
 * and static fields must be recorded before the first command.
 */
#include "engine/runtime/qa_script.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <ostream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_platform.hpp"
#include "engine/input/input_state.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/runtime/engine.hpp"
#include "engine/runtime/qa_parse.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

/// The device as a QA run sees it: the language the script chose, no motor, no browser and no
/// network, every vibration and opened page counted among the world's events.
class QaDeviceServices : public DeviceServices {
public:
    QaDeviceServices(World& world, std::string language) : world_(world), language_(std::move(language)) {}
    void setLanguage(std::string code) { language_ = std::move(code); }

protected:
    void doVibrate(int) override { world_.counters().count("vibrate"); }
    std::string doSystemLanguage() override { return language_; }
    // Answers true so the game goes on as if the page had opened; the one trace is the "url"
    // counter, which a script can read with an events query, as it can "vibrate".
    bool doOpenUrl(const std::string&) override {
        world_.counters().count("url");
        return true;
    }
    // Returns at once with just the error text set, so game code runs its offline path and a run
    // does not depend on the machine's connection.
    HttpResponse doHttpGet(const std::string&, int) override {
        HttpResponse r;
        r.error = "no network in QA runs";
        return r;
    }
    bool doIsPackageInstalled(const std::string&) override { return false; }

private:
    World& world_;
    std::string language_;
};

// One hit of a path. The component is null when the path had no "#Type" part and so names the
// object itself. Both pointers are borrowed from the world, so use them before running frames that
// might destroy the object.
struct Match {
    GameObject* object = nullptr;
    Component* component = nullptr;
};

/// One command's outcome.
struct Outcome {
    // ok and hasValue are independent: a failed expect carries both an error and the value it
    // read, and a call that returns nothing still has a value, null. A default Outcome means
    // success with nothing to print.
    bool ok = true;
    Json value;
    bool hasValue = false;
    std::string error;
    static Outcome fail(std::string e) {
        Outcome o;
        o.ok = false;
        o.error = std::move(e);
        return o;
    }
    static Outcome with(Json v) {
        Outcome o;
        o.value = std::move(v);
        o.hasValue = true;
        return o;
    }
};

// The answer to a read. A null value with ok true is a real answer, such as a setting that is not
// stored; ok false means the question itself could not be answered, and error says why.
struct QueryResult {
    bool ok = true;
    Json value;
    std::string error;
};

Json settingJson(const SettingValue& v) {
    switch (v.type) {
        case SettingType::Int: return v.i;
        case SettingType::Float: return v.f;
        case SettingType::String: return v.s;
    }
    return nullptr;
}

Json vecJson(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Accepts JSON numbers and strings that are a finite number to their last character: "12" gives
// 12, while "12px" and "" are refused. Booleans are not numbers here. A refused string may still
// have changed out, so check the result before using it.
bool numberOf(const Json& j, double& out) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.empty()) return false;
        char* end = nullptr;
        out = std::strtod(s.c_str(), &end);
        return end == s.c_str() + s.size() && std::isfinite(out);
    }
    return false;
}

/// Whether a value read from the game equals a value written in the script.
bool sameValue(const Json& actual, const QaValue& expected) {
    double a = 0, e = 0;
    // The order of these tests matters. Numbers are compared first, then a string from the game is
    // compared with the word as written, so a stored "100" equals a bare 100 in the script. A null
    // equals an unquoted none, but not the quoted text "none".
    if (actual.is_number() && expected.value.is_number()) return actual.get<double>() == expected.value.get<double>();
    if (actual.is_string()) return actual.get_ref<const std::string&>() == expected.raw;
    if (actual.is_null()) return expected.value.is_null() && !expected.quoted;
    if (actual.is_boolean()) return expected.value.is_boolean() && actual == expected.value;
    // Reached when the game gives a number and the script a quoted one: 5 equals "5" because both
    // read as the number 5.
    if (numberOf(actual, a) && numberOf(expected.value, e)) return a == e;
    return actual == expected.value;
}

/// Numbers the game keeps as floats read back as the float's shortest decimal (0.1f reads 0.1,
/// not 0.100000001), so scripts can compare them with the numbers they write.
void tidyFloats(Json& j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        const float f = static_cast<float>(d);
        // Rewrites just the values that survive a trip through float unchanged. 0.1f arrives as
        // 0.10000000149011612, passes the test and becomes 0.1; a true double 0.1 differs from its
        // nearest float and is left alone.
        if (std::isfinite(d) && static_cast<double>(f) == d) {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, f);
            j = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
        }
    } else if (j.is_array() || j.is_object()) {
        // Works in place through nested lists and objects, so a vector or a whole dump is tidied
        // by one call.
        for (auto& e : j) tidyFloats(e);
    }
}

/// A value in a message: strings bare, whole numbers without ".0".
std::string shown(const Json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The 1e15 limit keeps the cast within long long, and the finite test keeps infinities and
        // NaN out of it. 3.0 is shown as 3, while 2.5 falls through to the JSON form.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    }
    return j.dump();
}

// Holds the state of one run. engine_ is set while commands execute and is null before the first
// launch, after a failed one and after shutDown; world() and input() read through it, so they need
// it to be set.
class Runner {
public:
    Runner(const QaRunOptions& options, const QaGameHooks& hooks, std::ostream& out)
        : options_(options), hooks_(hooks), out_(out) {
        // Gives the parser the game's need names, so that a misspelt need is reported as a
        // malformed line before the engine starts.
        for (const auto& [name, target] : hooks.needs) language_.needs.push_back(name);
    }
    ~Runner() { shutDown(); }

    int run(std::string_view script) {
        std::vector<QaParseError> errors;
        const auto commands = parseQaScript(script, language_, errors);
        if (!errors.empty()) {
            // Each malformed line gets its own result line, so a script with three bad lines
            // reports three failures, zero commands run and the malformed exit code.
            for (const auto& e : errors)
                emit({{"line", e.line}, {"command", e.text}, {"ok", false}, {"error", "malformed: " + e.message}});
            return finish(0, static_cast<int>(errors.size()), QaMalformed);
        }
        std::string error;
        if (!prepareSettings(error) || !launch(error)) {
            emit({{"line", 0}, {"command", "start"}, {"ok", false}, {"error", error}});
            return finish(0, 1, QaMalformed);
        }
        // Must come after launch, which registers types, and before the first command, since a
        // loaded scene can already change static fields.
        snapshotStatics();
        int failures = 0;
        int ran = 0;
        for (const QaCommand& c : commands) {
            Outcome o;
            bool fatal = false;
            try {
                // Cleared for each command, so a failed scene load is blamed on the command during
                // which it happened and not on a later one.
                sceneFailure_.clear();
                o = execute(c);
                // Replaces a success only; when the command already failed, its own error is more
                // precise and is kept.
                if (!sceneFailure_.empty() && o.ok) o = Outcome::fail(sceneFailure_);
            } catch (const std::exception& ex) {
                o = Outcome::fail(std::string("the game threw: ") + ex.what());
                fatal = true;  // the world may be half-way through a frame: stop here
            }
            ++ran;
            Json line{{"line", c.line}, {"command", c.text}, {"ok", o.ok}};
            if (o.hasValue) line["value"] = o.value;
            if (!o.ok) {
                line["error"] = o.error;
                ++failures;
            }
            emit(line);
            if (fatal) break;
            // launch leaves engine_ null when it fails, and the next command would go through that
            // null pointer. The failed relaunch has already been printed and counted.
            if (!engine_) {  // a relaunch that could not start the game
                break;
            }
        }
        return finish(ran, failures, failures ? QaFailed : QaPassed);
    }

private:
    // ------------------------------------------------------------ start, relaunch, end

    bool prepareSettings(std::string& error) {
        // A path given by the caller is used as it is and its file stays after the run. tempDir_
        // remains empty in that case, so shutDown deletes nothing.
        if (!options_.settingsPath.empty()) {
            settingsPath_ = options_.settingsPath;
            return true;
        }
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            error = "no temporary folder for the settings store: " + ec.message();
            return false;
        }
        std::string pattern = (base / "wobble-qa-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the buffer it is given, so pattern must be
        // writable, and afterwards it holds the name of the folder that was really made.
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a temporary folder under " + base.string();
            return false;
        }
        tempDir_ = pattern;
        settingsPath_ = (fs::path(tempDir_) / "settings.db").string();
        return true;
    }

    // Built afresh at each launch from the Runner's present state, so a size set by the screen
    // command still holds after a relaunch.
    EngineConfig config() const {
        EngineConfig cfg;
        cfg.settingsPath = settingsPath_;
        cfg.seed = options_.seed;
        cfg.screenWidth = screenW_;
        cfg.screenHeight = screenH_;
        cfg.fixedFrameTime = options_.frameTime;
        return cfg;
    }

    // Serves both the first start, where the engine opens the settings file itself, and a
    // relaunch, which passes in the store taken from the previous engine. When it returns false
    // engine_ is null and error says why.
    bool launch(std::string& error, std::unique_ptr<SettingsStore> store = nullptr) {
        engine_ = std::make_unique<Engine>();
        if (store) {
            engine_->initWithStore(config(), std::move(store));
        } else if (!engine_->init(config(), error)) {
            engine_.reset();
            return false;
        }
        World& w = engine_->world();
        auto device = std::make_shared<QaDeviceServices>(w, deviceLanguage_);
        // The world keeps the shared ownership; this plain pointer is for the language command and
        // is replaced at each launch, because the old device goes with the old world.
        device_ = device.get();
        w.setService<DeviceServices>(device);
        // The wall clock starts at a fixed moment and follows the run's own time, so recorded
        // events repeat exactly; `clock` moves it.
        if (auto* analytics = w.service<AnalyticsService>())
            analytics->setClock([this, &w] { return kQaClockStart + clockOffset_ + wallSeconds(w); });
        // Set before the game's setup hook, as the device and clock are, so that setup code
        // already sees the platform the script chose.
        InputPlatform::set(w, platform_);
        // The hook is optional. When it refuses, the half-started engine is dropped so that
        // callers see the same state as after a failed init.
        if (hooks_.setup && !hooks_.setup(*engine_, error)) {
            engine_.reset();
            return false;
        }
        // A scene change the game asks for that fails must fail the command during which it happened.
        w.scenes().onLoadFailed = [this](const std::string& name, const std::string& message) {
            // The failure is just recorded here. run looks at it when the command returns, and the
            // monkey after each action.
            sceneFailure_ = "scene \"" + name + "\" failed to load: " + message;
        };
        return true;
    }

    // The engine goes first because it owns the settings store, whose file lies in the folder
    // removed next. Both finish and the destructor call this; a second call finds nothing left to
    // do. The error code form keeps remove_all from throwing on a file system error.
    void shutDown() {
        engine_.reset();
        if (!tempDir_.empty()) {
            std::error_code ec;
            fs::remove_all(tempDir_, ec);
            tempDir_.clear();
        }
    }

    /// Registered static fields as they are before any scene ran: a relaunch starts from them,
    /// as a new process would. Kept by name: a launch registers the engine's types again.
    void snapshotStatics() {
        for (const TypeInfo* t : TypeRegistry::global().all())
            for (const auto& s : t->statics) {
                // A getter that throws leaves its field out of the snapshot, so a relaunch does
                // not touch that field.
                try {
                    statics_.push_back({t->name, s.name, s.get()});
                } catch (const std::exception&) {
                }
            }
    }
    void restoreStatics() {
        for (const auto& [type, field, value] : statics_) {
            const TypeInfo* t = TypeRegistry::global().find(type);
            const StaticFieldInfo* s = t ? t->findStatic(field) : nullptr;
            // A type or field that is no longer registered is skipped, and a setter that throws
            // gives a warning; neither makes the relaunch fail.
            if (!s) continue;
            try {
                s->set(value);
            } catch (const std::exception& e) {
                log::warning("QA relaunch: static ", type, ".", field, " not reset: ", e.what());
            }
        }
    }

    // Plays the end of one process and the start of the next. The clock must be read while the old
    // world exists, and the statics go back after the old engine is gone, so its shutdown cannot
    // change them again, and before launch, so that the game's setup starts from them.
    Outcome relaunch() {
        clockOffset_ += wallSeconds(world());  // the clock goes on across the relaunch
        // Taken out before the engine is destroyed, so the same store and its settings pass to the
        // next engine.
        auto store = engine_->releaseSettings();
        engine_.reset();
        restoreStatics();
        log::clearHistory();  // a new launch starts a new log
        std::string error;
        if (!launch(error, std::move(store))) return Outcome::fail("relaunch: " + error);
        SceneManager& scenes = world().scenes();
        if (scenes.sceneList().empty()) return Outcome::fail("relaunch: the scene list is empty");
        // A new start opens the first scene of the list, whatever scene was active before, and
        // reports its name as the command's value.
        const std::string first = scenes.sceneList().front();
        if (!scenes.loadSceneNow(first)) return Outcome::fail("relaunch: " + sceneError(first));
        engine_->runFrames(1);
        return Outcome::with(first);
    }

    // Each way out of run ends here, so the closing line is the last one written. commands counts
    // those that ran, which is fewer than the script holds when an exception or a failed relaunch
    // stopped it.
    int finish(int commands, int failures, int code) {
        emit({{"end", true}, {"commands", commands}, {"failures", failures}, {"exit", code}});
        shutDown();
        return code;
    }

    void emit(const Json& j) {
        // The indent of -1 keeps each object on a single line. The replace handler turns bytes
        // that are not valid UTF-8 into the replacement character, where the default handler would
        // throw.
        out_ << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        // Flushed line by line, so that the results so far are still there if the game crashes in
        // a later command.
        out_.flush();
    }

    World& world() { return engine_->world(); }
    InputState& input() { return engine_->input(); }

    // Call it right after a failed load. An empty message from the scene manager is taken to mean
    // that it does not know the name.
    std::string sceneError(const std::string& name) {
        const std::string& e = world().scenes().lastError();
        return e.empty() ? "unknown scene \"" + name + "\"" : e;
    }

    // ------------------------------------------------------------ commands

    Outcome execute(const QaCommand& c) {
        // Indexes words and numbers without checking their counts, relying on the parser to have
        // refused lines with missing arguments. Most commands that act on the game run at least
        // one frame before they return, so the next line sees the effect.
        const std::string& n = c.name;
        if (n == "scene") {
            const std::string& name = c.words[0].text;
            if (!world().scenes().loadSceneNow(name)) return Outcome::fail(sceneError(name));
            engine_->runFrames(1);
            return {};
        }
        if (n == "wait") {
            engine_->runSeconds(static_cast<float>(c.numbers[0]));
            return {};
        }
        if (n == "frames") {
            engine_->runFrames(static_cast<int>(c.numbers[0]));
            return {};
        }
        if (n == "tap" || n == "down" || n == "move" || n == "up" || n == "cancel") return touch(c);
        if (n == "mouse") return mouse(c);
        if (n == "click") return click(c);
        if (n == "key") {
            const std::string& name = c.words[0].text;
            const std::string& phase = c.words[1].text;
            // "press" takes both branches: down, a frame, up, a frame. "down" sends the key and
            // runs one frame with it held; "up" releases it and runs one frame.
            if (phase != "up") input().keyDown(name);
            if (phase == "press") engine_->runFrames(1);
            if (phase != "down") input().keyUp(name);
            engine_->runFrames(1);
            return {};
        }
        if (n == "platform") {
            platform_ = c.words[0].text;
            // Changes the running world, while platform_ keeps the choice for the next launch.
            InputPlatform::set(world(), platform_);
            return {};
        }
        if (n == "screen") {
            screenW_ = static_cast<int>(c.numbers[0]);
            screenH_ = static_cast<int>(c.numbers[1]);
            Screen::of(world()).setSize(screenW_, screenH_);
            return {};
        }
        if (n == "language") {
            deviceLanguage_ = c.words[0].text;
            device_->setLanguage(deviceLanguage_);  // the same device: code may hold on to it
            return {};
        }
        if (n == "relaunch") return relaunch();
        if (n == "clock") {
            // Offsets add up: 3600 twice moves the clock two hours. The analytics clock reads this
            // member on each call, so the change shows at once. A fraction of a second is dropped.
            clockOffset_ += static_cast<std::int64_t>(c.numbers[0]);
            return {};
        }
        if (n == "monkey") return monkey(c.numbers[0]);
        if (n == "call") return call(c);
        if (n == "set") {
            SettingsStore& s = world().settings();
            const std::string& key = c.words[0].text;
            const std::string& type = c.words[1].text;
            // A type word other than int or float stores the third word as text.
            if (type == "int") s.setInt(key, static_cast<int>(c.numbers[0]));
            else if (type == "float") s.setFloat(key, static_cast<float>(c.numbers[0]));
            else s.setString(key, c.words[2].text);
            return {};
        }
        if (n == "unset") {
            world().settings().deleteKey(c.words[0].text);
            return {};
        }
        if (n == "reset") {
            world().settings().deleteAll();
            return {};
        }
        if (n == "expect") return expect(c);
        if (n == "dump") {
            Json j = dump(c.words[0].text);
            // Tidied as expect does, so a number copied from a dump can be used in a comparison.
            tidyFloats(j);
            return Outcome::with(std::move(j));
        }
        if (n == "clear") {
            world().counters().clear();
            // Event counts start again from zero, so a later events query covers just what happens
            // after this line.
            return {};
        }
        if (n == "screenshot") {
            if (!RenderService::of(world()).screenshot(c.words[0].text))
                return Outcome::fail("cannot write " + c.words[0].text + " (see the log)");
            return {};
        }
        return Outcome::fail("unknown command " + n);  // the parser lets none through
    }

    /// Script units to screen pixels: world units of the main camera unless `pixels`.
    bool toPixels(bool pixels, double x, double y, glm::vec2& px, std::string& error) {
        // The @px form returns before the camera is looked up, so it also works in a scene without
        // a main camera.
        if (pixels) {
            px = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        }
        Camera* cam = Camera::main(world());
        if (!cam) {
            error = "no main camera to turn world units into pixels (use the @px form)";
            return false;
        }
        // A script gives two coordinates, so the point is taken on the z = 0 plane.
        const Vec3 s = cam->worldToScreenPoint(Vec3(static_cast<float>(x), static_cast<float>(y), 0.f));
        px = {s.x, s.y};
        return true;
    }

    // Keeps scripted fingers apart from taps, which are numbered from 5000 up: finger 2 becomes
    // 1002. Fingers below 4000 cannot meet a tap's number, so a tap can happen while a finger is
    // held.
    static std::int64_t fingerRawId(double f) { return 1000 + static_cast<std::int64_t>(f); }

    /// A touch goes down, stays two frames, and goes up: the frames a quick tap takes.
    void tapAt(glm::vec2 px) {
        // Each tap gets a number of its own, so it is a new touch to the input code and not the
        // return of an earlier one.
        const std::int64_t raw = nextTapId_++;
        input().touchDown(raw, px);
        engine_->runFrames(2);
        input().touchUp(raw, px);
        engine_->runFrames(1);
    }

    Outcome touch(const QaCommand& c) {
        std::string error;
        glm::vec2 px{};
        // The numbers sit differently by command: tap has x and y first, cancel has just the
        // finger, and the others have the finger followed by x and y.
        if (c.name == "tap") {
            if (!toPixels(c.pixels, c.numbers[0], c.numbers[1], px, error)) return Outcome::fail(error);
            tapAt(px);
            return Outcome::with(Json::array({px.x, px.y}));
        }
        const std::int64_t raw = fingerRawId(c.numbers[0]);
        if (c.name == "cancel") {
            input().touchCancel(raw);
            engine_->runFrames(1);
            return {};
        }
        if (!toPixels(c.pixels, c.numbers[1], c.numbers[2], px, error)) return Outcome::fail(error);
        if (c.name == "down") input().touchDown(raw, px);
        else if (c.name == "move") input().touchMove(raw, px);
        else input().touchUp(raw, px);
        engine_->runFrames(1);
        return Outcome::with(Json::array({px.x, px.y}));
    }

    Outcome mouse(const QaCommand& c) {
        std::string error;
        glm::vec2 px{};
        if (!toPixels(c.pixels, c.numbers[0], c.numbers[1], px, error)) return Outcome::fail(error);
        const std::string& phase = c.words[0].text;
        if (phase == "down") {
            // The pointer is moved to the point before the button changes, so a press or release
            // does not happen at the previous position.
            input().mouseMove(px);
            input().mouseDown(px);
        } else if (phase == "move") {
            input().mouseMove(px);
        } else {
            input().mouseMove(px);
            input().mouseUp(px);
        }
        engine_->runFrames(1);
        return Outcome::with(Json::array({px.x, px.y}));
    }

    /// The centre on screen of what PATH names: a UI element's rect through its canvas, else a
    /// collider's shape through the main camera.
    Outcome click(const QaCommand& c) {
        const auto found = matches(c.path, true);
        if (found.empty()) return Outcome::fail("nothing matches " + c.path.text);
        GameObject* g = found.front().object;
        Component* named = found.front().component;
        glm::vec2 px{};
        auto* rect = dynamic_cast<RectTransform*>(named);
        // A path that names a RectTransform or a Collider2D decides the target itself. Otherwise
        // the object's rect is preferred, and the collider is used when there is no rect or the
        // rect has no canvas.
        if (!rect && !dynamic_cast<Collider2D*>(named)) rect = RectTransform::of(*g);
        if (rect && rect->rootCanvas()) {
            // The layout is brought up to date before the rect is read, so the tap goes to where
            // the element is now and not where it was before a change.
            rect->refreshLayout();
            const Vec2 centre = rect->rootCanvas()->canvasToScreen(rect->worldRect().center());
            px = {centre.x, centre.y};
        } else {
            auto* collider = dynamic_cast<Collider2D*>(named);
            if (!collider) collider = g->getComponent<Collider2D>();
            if (!collider) return Outcome::fail(g->path() + " has no UI element (under a canvas) or collider to click");
            // Reported as an error, since a tap on a collider that is switched off would miss it
            // and leave the script with no reason.
            if (!collider->isOn()) return Outcome::fail(g->path() + ": its collider is switched off");
            const Vec2 centre = collider->bounds().center();
            std::string error;
            // The centre of a collider is in world units, so this conversion goes through the main
            // camera.
            if (!toPixels(false, centre.x, centre.y, px, error)) return Outcome::fail(error);
        }
        tapAt(px);
        return Outcome::with(Json::array({px.x, px.y}));
    }

    // ------------------------------------------------------------ the monkey

    /// Plays for `seconds` of real time the way a small child would: taps, drags, several fingers,
    /// presses on whatever buttons are up (which changes scenes through the game's own buttons),
    /// pauses and relaunches, over every scene of the list in turn. Fails on the first error log
    /// line, broken invariant or save that did not reach the file, naming the seed, scene and step.
    Outcome monkey(double seconds) {
        // The seed fixes the sequence of random choices: seed 1 starts the generator at 7936. The
        // deadline is real time, so how far along the sequence a run gets depends on the machine.
        std::mt19937_64 rng(options_.seed * 7919 + 17);
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        auto chance = [&](double p) { return uniform(0, 1) < p; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        long long step = 0;
        std::string scene;
        // Errors logged by earlier commands are already in this count, so they are not blamed on
        // the monkey.
        const long long errorsAtStart = log::errorCount();
        // Captures by reference, so the message names the scene and step at the moment of failure,
        // not those at the start.
        auto failed = [&](const std::string& why) {
            return Outcome::fail("monkey (seed " + std::to_string(options_.seed) + ", scene " + scene + ", step " +
                                 std::to_string(step) + "): " + why);
        };
        std::vector<std::string> scenes;
        // Names in the list for which the manager has no scene are left out, so they do not fail
        // the run.
        for (const std::string& s : world().scenes().sceneList())
            if (world().scenes().hasScene(s)) scenes.push_back(s);
        if (scenes.empty()) return Outcome::fail("monkey: no scene to play");
        auto screenPoint = [&] {
            return glm::vec2(static_cast<float>(uniform(0, screenW_)), static_cast<float>(uniform(0, screenH_)));
        };
        int visits = 0;
        // Scenes are taken in turn: with three of them, round 4 picks index 1. The deadline is
        // checked between visits and between actions, so the last action may end a little after
        // it.
        for (std::size_t round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
            scene = scenes[round % scenes.size()];
            if (!world().scenes().loadSceneNow(scene)) return failed("cannot load it: " + sceneError(scene));
            engine_->runFrames(1);
            ++visits;
            // A few hundred actions a visit; a button may take the game to another scene meanwhile.
            for (int action = 0; action < 300 && std::chrono::steady_clock::now() < deadline; ++action, ++step) {
                // One roll picks the action by bands: 30% tap, 15% drag, 10% several fingers, 25%
                // button, 5% mouse, 12% waiting, 2% pause and 1% relaunch. Moving a limit changes
                // the share of both neighbours.
                const double roll = uniform(0, 1);
                if (roll < 0.30) {
                    tapAt(screenPoint());
                } else if (roll < 0.45) {
                    const std::int64_t raw = nextTapId_++;
                    glm::vec2 at = screenPoint();
                    input().touchDown(raw, at);
                    // The count is cut to a whole number, giving 2 to 19 moves of up to 60 pixels
                    // on each axis. The position is not held within the screen, so a drag can run
                    // off its edge.
                    for (int i = 0, n = static_cast<int>(uniform(2, 20)); i < n; ++i) {
                        at += glm::vec2(static_cast<float>(uniform(-60, 60)), static_cast<float>(uniform(-60, 60)));
                        input().touchMove(raw, at);
                        engine_->runFrames(1);
                    }
                    // One drag in ten is cancelled, as when the system takes the touch away, so
                    // the game's cancel path is played too.
                    if (chance(0.1))
                        input().touchCancel(raw);
                    else
                        input().touchUp(raw, at);
                    engine_->runFrames(1);
                } else if (roll < 0.55) {
                    std::vector<std::pair<std::int64_t, glm::vec2>> fingers;
                    for (int i = 0, n = static_cast<int>(uniform(2, 5)); i < n; ++i) {
                        fingers.push_back({nextTapId_++, screenPoint()});
                        input().touchDown(fingers.back().first, fingers.back().second);
                        if (chance(0.5)) engine_->runFrames(1);
                    }
                    engine_->runFrames(static_cast<int>(uniform(1, 10)));
                    // Two to four fingers went down in order; shuffling them makes the order of
                    // lifting differ from the order of pressing.
                    std::shuffle(fingers.begin(), fingers.end(), rng);
                    for (const auto& [raw, at] : fingers) {
                        input().touchUp(raw, at);
                        if (chance(0.5)) engine_->runFrames(1);
                    }
                    engine_->runFrames(1);
                } else if (roll < 0.80) {
                    pressSomeButton(rng);
                } else if (roll < 0.85) {
                    const glm::vec2 at = screenPoint();
                    input().mouseMove(at);
                    input().mouseDown(at);
                    engine_->runFrames(static_cast<int>(uniform(1, 4)));
                    input().mouseUp(at);
                    engine_->runFrames(1);
                } else if (roll < 0.97) {
                    engine_->runFrames(static_cast<int>(uniform(1, 40)));
                } else if (roll < 0.99) {
                    // Runs 1 to 4 frames while paused, then one after resuming, so trouble on
                    // either side of the pause shows in the checks below.
                    engine_->setPaused(true);
                    engine_->runFrames(static_cast<int>(uniform(1, 5)));
                    engine_->setPaused(false);
                    engine_->runFrames(1);
                } else {
                    // Must be checked before the relaunch, which passes the same store on to the
                    // new engine and so would not reveal a write that is missing from the file.
                    if (std::string lost = world().settings().differenceFromFile(); !lost.empty())
                        return failed("a save did not reach the file before a relaunch: " + lost);
                    const auto before = world().settings().all();
                    if (Outcome o = relaunch(); !o.ok) return failed(o.error);
                    // Compares the number of keys: fewer than before is a failure, while changed
                    // values and new keys are accepted.
                    if (world().settings().all().size() < before.size()) return failed("the relaunch lost settings");
                }
                // The checks run after every action, so the step in the message is the one that
                // caused the trouble.
                if (!sceneFailure_.empty()) return failed(sceneFailure_);
                if (log::errorCount() != errorsAtStart) return failed("error logged: " + log::lastError());
                if (std::string broken = brokenInvariant(); !broken.empty()) return failed(broken);
            }
        }
        if (std::string lost = world().settings().differenceFromFile(); !lost.empty())
            return failed("a save did not reach the file: " + lost);
        // steps counts finished actions and visits counts scenes loaded by the monkey's own
        // rounds, not those the game opened through its buttons.
        return Outcome::with(Json{{"steps", step}, {"visits", visits}});
    }

    /// Presses an active, interactable UI button, chosen at random, through the input path.
    void pressSomeButton(std::mt19937_64& rng) {
        std::vector<RectTransform*> buttons;
        // Collects buttons that are enabled, interactable and under a canvas; without a canvas
        // there is no way to turn their rect into screen pixels.
        world().forEachObject(false, [&](GameObject& g) {
            if (auto* b = g.getComponent<Button>(); b && b->enabled() && b->interactable)
                if (auto* rect = RectTransform::of(g); rect && rect->rootCanvas()) buttons.push_back(rect);
            return true;
        });
        if (buttons.empty()) {
            // With no button to press, the action still takes a frame, so game time moves on.
            engine_->runFrames(1);
            return;
        }
        RectTransform* rect = buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(rng)];
        rect->refreshLayout();
        const Vec2 centre = rect->rootCanvas()->canvasToScreen(rect->worldRect().center());
        // The press is an ordinary tap at that pixel, so the button is not called directly and
        // something lying over it may take the touch.
        tapAt({centre.x, centre.y});
    }

    // Returns the first broken rule as text, or an empty string when the rules hold. The rules
    // come from the game's hooks; a need that cannot be read or is not a number is passed over.
    std::string brokenInvariant() {
        for (const auto& [name, target] : hooks_.needs) {
            const QueryResult r = readStatic(target);
            if (!r.ok || !r.value.is_number()) continue;
            const double v = r.value.get<double>();
            // Written as a negated range test so that NaN fails: it compares false with both
            // limits and is reported as outside them.
            if (!(v >= hooks_.needsMin && v <= hooks_.needsMax))
                return "need " + name + " is " + std::to_string(v) + ", outside " + std::to_string(hooks_.needsMin) +
                       ".." + std::to_string(hooks_.needsMax);
        }
        // A key that is not stored, or is stored as another type than int, passes.
        for (const std::string& key : hooks_.neverNegative)
            if (const auto v = world().settings().get(key); v && v->type == SettingType::Int && v->i < 0)
                return "setting " + key + " is " + std::to_string(v->i);
        for (const std::string& type : hooks_.singletons) {
            const TypeInfo* info = TypeRegistry::global().find(type);
            if (!info || !info->isInstance) continue;
            // Counts components on objects that are themselves switched on, even under an inactive
            // parent; objects switched off do not count. Two such components give a message such
            // as "2 X at once".
            int live = 0;
            world().forEachObject(true, [&](GameObject& g) {
                for (const auto& c : g.components())
                    if (info->isInstance(*c) && g.activeSelf()) ++live;
                return true;
            });
            if (live > 1) return std::to_string(live) + " " + type + " at once";
        }
        return {};
    }

    // ------------------------------------------------------------ paths

    static bool typeMatches(const TypeInfo* info, const Component& c) { return info && info->isInstance && info->isInstance(c); }

    bool filterPasses(const QaPath& p, const Component& c) {
        if (!p.hasFilter) return true;
        // Looks the field up on the component's actual type, not the type in the path, so a filter
        // may use a field of a derived type.
        const TypeInfo* t = TypeRegistry::global().of(c);
        const FieldInfo* f = t ? t->findField(p.filterField) : nullptr;
        if (!f) return false;
        try {
            Json v = f->get(c);
            tidyFloats(v);
            // Compares as expect does, so [speed=0.1] finds a field holding 0.1f. A missing field
            // or a getter that throws means no match, not an error.
            return sameValue(v, parseQaValue({p.filterValue, false}));
        } catch (const std::exception&) {
            return false;
        }
    }

    /// Adds the matches of PATH's component part on one object.
    void collect(const QaPath& p, GameObject& g, std::vector<Match>& out, bool firstOnly) {
        // Without a type the object itself is the match and its component stays null; callers rely
        // on that to tell the two cases apart.
        if (p.type.empty()) {
            out.push_back({&g, nullptr});
            return;
        }
        // The transform is taken straight from the object. With a filter, the path goes through
        // the registry like any other type, because the field has to be looked up there.
        if (p.type == "Transform" && !p.hasFilter) {
            out.push_back({&g, &g.transform()});
            return;
        }
        // An unknown type gives a null info, which matches no component, so a misspelt type shows
        // up as "nothing matches".
        const TypeInfo* info = TypeRegistry::global().find(p.type);
        for (const auto& comp : g.components()) {
            if (!comp->alive() || !typeMatches(info, *comp) || !filterPasses(p, *comp)) continue;
            out.push_back({&g, comp.get()});
            if (firstOnly) return;
        }
    }

    // Finds what a path names, in scene and object order; with firstOnly the list holds at most
    // one match. An empty list is a normal result, and the caller decides whether it is an error.
    std::vector<Match> matches(const QaPath& p, bool firstOnly) {
        std::vector<Match> out;
        if (p.kind == QaPath::Kind::Absolute) {
            // "Root/A/B" splits into the root name "Root" and the rest "A/B", which is looked up
            // below that root. With no slash the whole text is the root name.
            const auto slash = p.objectPath.find('/');
            const std::string first = p.objectPath.substr(0, slash);
            const std::string rest = slash == std::string::npos ? "" : p.objectPath.substr(slash + 1);
            for (Scene* s : world().loadedScenes())
                for (const auto& root : s->roots()) {
                    if (root->name() != first || root->isDestroyRequested()) continue;
                    GameObject* g = root.get();
                    if (!rest.empty()) {
                        Transform* t = g->transform().find(rest);
                        g = t ? &t->gameObject() : nullptr;
                    }
                    // When roots share a name, one that lacks the rest of the path is passed over
                    // and the next is tried.
                    if (!g || g->isDestroyRequested()) continue;
                    collect(p, *g, out, firstOnly);
                    if (firstOnly && !out.empty()) return out;
                }
            return out;
        }
        // The "*" form alone is limited to active objects; a path by name also finds inactive
        // ones.
        const bool activeOnly = p.kind == QaPath::Kind::AnyActive;
        std::string first, rest;
        if (p.kind == QaPath::Kind::Named) {
            const auto slash = p.objectPath.find('/');
            first = p.objectPath.substr(0, slash);
            rest = slash == std::string::npos ? "" : p.objectPath.substr(slash + 1);
        }
        world().forEachObject(!activeOnly, [&](GameObject& g) {
            GameObject* target = &g;
            if (p.kind == QaPath::Kind::Named) {
                // Returning true means keep walking. An object with the right name but without the
                // wanted child does not end the search.
                if (g.name() != first) return true;
                if (!rest.empty()) {
                    Transform* t = g.transform().find(rest);
                    if (!t || t->gameObject().isDestroyRequested()) return true;
                    target = &t->gameObject();
                }
            }
            collect(p, *target, out, firstOnly);
            // Returning false stops the walk, so a search for the first match does not go on
            // through the rest of the world.
            return !(firstOnly && !out.empty());
        });
        return out;
    }

    /// Resolves "@PATH" arguments of a call with the script's path syntax.
    class PathResolver : public ReferenceResolver {
    public:
        explicit PathResolver(Runner& r) : runner_(r) {}
        Object* resolve(std::string_view ref, std::string_view, std::string& error) override {
            // The leading '@' marks a reference in the script and is not part of the path. Failing
            // to parse or to match gives null with the reason in error.
            if (!ref.empty() && ref.front() == '@') ref.remove_prefix(1);
            QaPath p;
            if (!parseQaPath(ref, p, error)) return nullptr;
            const auto found = runner_.matches(p, true);
            if (found.empty()) {
                error = "nothing matches " + std::string(ref);
                return nullptr;
            }
            // A path with "#Type" passes the component, and one without it passes the object.
            if (found.front().component) return found.front().component;
            return found.front().object;
        }

    private:
        Runner& runner_;
    };

    Outcome call(const QaCommand& c) {
        const auto found = matches(c.path, true);
        if (found.empty()) return Outcome::fail("nothing matches " + c.path.text);
        const std::string& opName = c.words[1].text;
        std::vector<Json> args;
        for (const auto& a : c.args) args.push_back(a.value);
        const Match& m = found.front();
        if (!m.component) {
            // An object answers only SetActive, as in event lists.
            if (opName != "SetActive" || args.size() != 1 || !args[0].is_boolean())
                return Outcome::fail("an object has only SetActive true|false; name a component with #Type");
            m.object->setActive(args[0].get<bool>());
            // Cleared so that a result query after SetActive does not see the answer of an earlier
            // call.
            lastResult_ = nullptr;
            return Outcome::with(nullptr);
        }
        const TypeInfo* t = TypeRegistry::global().of(*m.component);
        const OperationInfo* op = t ? t->findOperation(opName) : nullptr;
        if (!op) return Outcome::fail((t ? t->name : c.path.type) + " has no operation \"" + opName + "\"");
        // Checked before the call, so an operation is not entered with too few or too many
        // arguments.
        if (args.size() != op->arity)
            return Outcome::fail(opName + " takes " + std::to_string(op->arity) + " argument(s), got " +
                                 std::to_string(args.size()));
        PathResolver resolver(*this);
        try {
            // A FieldError fails just this command and leaves the previous result in place. Other
            // exceptions pass up to run, which ends the script.
            lastResult_ = op->call(*m.component, args, &resolver);
        } catch (const FieldError& e) {
            return Outcome::fail(opName + ": " + e.what());
        }
        tidyFloats(lastResult_);
        return Outcome::with(lastResult_);
    }

    // ------------------------------------------------------------ queries

    static QueryResult failQuery(std::string e) { return {false, nullptr, std::move(e)}; }

    QueryResult readStatic(const std::string& typeDotField) {
        // Splits at the last dot, so a type name may contain dots: "a.B.c" is field "c" of type
        // "a.B".
        const auto dot = typeDotField.rfind('.');
        const std::string typeName = typeDotField.substr(0, dot);
        const std::string field = typeDotField.substr(dot + 1);
        const TypeInfo* t = TypeRegistry::global().find(typeName);
        if (!t) return failQuery("unknown type " + typeName);
        const StaticFieldInfo* s = t->findStatic(field);
        if (!s) return failQuery(typeName + " has no registered static field \"" + field + "\"");
        return {true, s->get(), {}};
    }

    /// Steps into a value: ".x" of a vector, ".r" of a colour, ".2" of a list, ".key" of an object.
    static QueryResult member(Json v, const std::vector<std::string>& chain, std::size_t from, const std::string& what) {
        // Vectors, colours and rects all arrive as plain lists, so their part names share the same
        // indices: y and g are 1, and width is 2, like z and b.
        static const std::map<std::string, std::size_t> axes{{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3},
                                                             {"r", 0}, {"g", 1}, {"b", 2}, {"a", 3},
                                                             {"width", 2}, {"height", 3}};
        // from skips what the caller has used already. For the chain "items", "2", "x" starting at
        // 1, it takes element 2 and then the first number of that element.
        for (std::size_t i = from; i < chain.size(); ++i) {
            const std::string& k = chain[i];
            if (v.is_object() && v.contains(k)) {
                // The JSON assignment takes its argument by value, so the child is copied out
                // before the parent that holds it is overwritten.
                v = v[k];
                continue;
            }
            if (v.is_array()) {
                std::size_t index = 0;
                if (auto it = axes.find(k); it != axes.end()) {
                    index = it->second;
                } else {
                    char* end = nullptr;
                    // The whole key must be a number, so "2a" is refused. "-1" wraps round to a
                    // huge index and is caught by the size test below.
                    const unsigned long n = std::strtoul(k.c_str(), &end, 10);
                    if (k.empty() || *end != '\0') return failQuery(what + ": cannot take ." + k + " of " + v.dump());
                    index = n;
                }
                if (index >= v.size()) return failQuery(what + ": ." + k + " is past the end of " + v.dump());
                v = v[index];
                continue;
            }
            return failQuery(what + ": cannot take ." + k + " of " + v.dump());
        }
        return {true, std::move(v), {}};
    }

    QueryResult query(const QaQuery& q) {
        using K = QaQuery::Kind;
        // This first switch answers the queries that need no object, and those for which finding
        // nothing is a proper answer: a count of 0 or active being false. The kinds left over fail
        // when the path matches nothing.
        switch (q.kind) {
            case K::Setting: {
                auto v = world().settings().get(q.arg);
                // A setting that is not stored reads as null, which a script can compare with
                // none.
                return {true, v ? settingJson(*v) : Json(nullptr), {}};
            }
            case K::Need:
                for (const auto& [name, target] : hooks_.needs)
                    if (name == q.arg) return readStatic(target);
                return failQuery("unknown need " + q.arg);
            case K::Static: return readStatic(q.arg);
            case K::Events: return {true, world().counters().get(q.arg), {}};
            case K::Scene: {
                Scene* s = world().scenes().activeScene();
                return {true, s ? Json(s->name()) : Json(nullptr), {}};
            }
            case K::LogContains: return {true, log::historyContains(q.arg), {}};
            case K::Time: return {true, world().time().timeAsDouble(), {}};
            case K::Result: return {true, lastResult_, {}};
            case K::Count: {
                const auto found = matches(q.path, false);
                int n = 0;
                GameObject* previous = nullptr;
                for (const Match& m : found) {
                    // collect adds the matching components of one object next to each other, so
                    // comparing with the previous match is enough to count each object once.
                    if (m.object == previous) continue;  // objects, not components
                    previous = m.object;
                    // Inactive objects count just for the "**" form, although the search by name
                    // finds them too.
                    if (q.path.kind == QaPath::Kind::Any || m.object->activeInHierarchy()) ++n;
                }
                return {true, n, {}};
            }
            case K::Active: {
                const auto found = matches(q.path, true);
                return {true, !found.empty() && found.front().object->activeInHierarchy(), {}};
            }
            default: break;
        }
        const auto found = matches(q.path, true);
        if (found.empty()) return failQuery("nothing matches " + q.path.text);
        const Match& m = found.front();
        switch (q.kind) {
            case K::Field: {
                const TypeInfo* t = TypeRegistry::global().of(*m.component);
                // When the component's own type is not registered, the type written in the path is
                // used. This query needs a component, so its path must have a "#Type" part.
                if (!t) t = TypeRegistry::global().find(q.path.type);
                const FieldInfo* f = t ? t->findField(q.member[0]) : nullptr;
                if (!f) return failQuery((t ? t->name : q.path.type) + " has no registered field \"" + q.member[0] + "\"");
                return member(f->get(*m.component), q.member, 1, q.text);
            }
            case K::Transform: {
                const Transform& tr = m.object->transform();
                const std::string& prop = q.member[0];
                Vec3 v{};
                // "scale" is the scale in the world, parents included, and "localScale" the
                // object's own. A property not listed here reads as the local rotation in Euler
                // angles. Without an axis the answer is the whole vector.
                if (prop == "position") v = tr.position();
                else if (prop == "localPosition") v = tr.localPosition();
                else if (prop == "localScale") v = tr.localScale();
                else if (prop == "scale") v = tr.lossyScale();
                else if (prop == "rotation") v = tr.eulerAngles();
                else v = tr.localEulerAngles();
                return member(vecJson(v), q.member, 1, q.text);
            }
            case K::Text: {
                // Either text component (UI or world) answers; other components may have a "text" field.
                auto* shown = dynamic_cast<TextDisplay*>(m.component);
                // The object's other components are searched only when the path names no
                // component. A named one that is not a text display is asked for its "text" field
                // below.
                if (!shown && !m.component)
                    for (const auto& comp : m.object->components())
                        if ((shown = dynamic_cast<TextDisplay*>(comp.get()))) break;
                if (shown) return {true, shown->text(), {}};
                return readNamedField(m, "text", q.text);
            }
            case K::Anim: {
                auto* s = dynamic_cast<SkeletonAnimation*>(m.component);
                // Unlike text, this looks on the whole object even when the path named some other
                // component.
                if (!s) s = m.object->getComponent<SkeletonAnimation>();
                if (s) return {true, s->currentAnimation(0), {}};
                return readNamedField(m, "animation", q.text);
            }
            default: break;
        }
        return failQuery("query not handled");
    }

    /// The field `name` of the component PATH named, or of the first component on the object that has one.
    QueryResult readNamedField(const Match& m, const std::string& name, const std::string& what) {
        // Gives the field's description, or null when the component's type is not registered or
        // has no such field.
        auto read = [&](const Component& c) -> const FieldInfo* {
            const TypeInfo* t = TypeRegistry::global().of(c);
            return t ? t->findField(name) : nullptr;
        };
        if (m.component) {
            if (const FieldInfo* f = read(*m.component)) return {true, f->get(*m.component), {}};
            return failQuery(what + ": the component has no \"" + name + "\" field");
        }
        for (const auto& c : m.object->components())
            if (const FieldInfo* f = read(*c)) return {true, f->get(*c), {}};
        return failQuery(what + ": " + m.object->path() + " has no component with a \"" + name + "\" field");
    }

    Outcome expect(const QaCommand& c) {
        QueryResult r;
        try {
            r = query(c.query);
        } catch (const FieldError& e) {
            // A field that cannot be read fails this expect and the script goes on, where other
            // exceptions would end the run.
            r = failQuery(c.query.text + ": " + e.what());
        }
        if (!r.ok) return Outcome::fail(r.error);
        tidyFloats(r.value);
        // The value read is attached before the comparison, so it is printed whether the check
        // passes or fails.
        Outcome o = Outcome::with(r.value);
        const std::string& op = c.op;
        double a = 0, e = 0;
        bool pass = false;
        // Both sides must read as numbers and the script's side must be unquoted. A stored "1.0"
        // equals a bare 1 this way, but not a quoted "1", which is compared as text.
        const bool numeric = numberOf(r.value, a) && !c.expected.quoted && numberOf(c.expected.value, e) &&
                             !r.value.is_boolean();
        if (op == "~") {
            if (!numeric) return Outcome::fail(c.query.text + " is " + shown(r.value) + ", not a number");
            // The limit itself passes: 0.95 against 1 within 0.1 differs by 0.05 and is accepted.
            pass = std::fabs(a - e) <= c.tolerance;
        } else if (op == "==" || op == "!=") {
            const bool same = numeric ? a == e : sameValue(r.value, c.expected);
            // For "!=" the left side is false, so the check passes when same is false too.
            pass = (op == "==") == same;
        } else {
            if (!numeric) return Outcome::fail(c.query.text + " is " + shown(r.value) + "; " + op + " compares numbers");
            if (op == "<") pass = a < e;
            else if (op == "<=") pass = a <= e;
            else if (op == ">") pass = a > e;
            else pass = a >= e;
        }
        if (!pass) {
            // Changes the outcome in place, because Outcome::fail would make a new one without the
            // value.
            o.ok = false;
            o.error = c.query.text + " is " + shown(r.value) + ", expected " + op + " " + c.expected.raw +
                      (op == "~" ? " within " + Json(c.tolerance).dump() : "");
        }
        return o;
    }

    // ------------------------------------------------------------ dumps

    Json objectTree(const GameObject& g) {
        Json j{{"name", g.name()}, {"active", g.activeSelf()}};
        if (g.tag() != "Untagged") j["tag"] = g.tag();
        Json comps = Json::array();
        for (const auto& c : g.components()) {
            const TypeInfo* t = TypeRegistry::global().of(*c);
            // A component whose type is not registered appears as "?", so the list still shows
            // that something is there.
            comps.push_back(t ? t->name : "?");
        }
        if (!comps.empty()) j["components"] = comps;
        if (!g.children().empty()) {
            Json kids = Json::array();
            // Goes down the hierarchy by calling itself and leaves out children already marked for
            // destruction, as the scene roots are in dump.
            for (const auto& ch : g.children())
                if (!ch->isDestroyRequested()) kids.push_back(objectTree(*ch));
            j["children"] = kids;
        }
        return j;
    }

    Json dump(const std::string& what) {
        if (what == "settings") {
            Json j = Json::object();
            for (const auto& [k, v] : world().settings().all()) j[k] = settingJson(v);
            return j;
        }
        if (what == "needs") {
            Json j = Json::object();
            for (const auto& [name, target] : hooks_.needs) {
                QueryResult r = readStatic(target);
                // A need that cannot be read shows its error text in place of a value, and the
                // others are still listed.
                j[name] = r.ok ? r.value : Json(r.error);
            }
            return j;
        }
        if (what == "tree") {
            Json scenes = Json::array();
            for (Scene* s : world().loadedScenes()) {
                Json objects = Json::array();
                for (const auto& r : s->roots())
                    if (!r->isDestroyRequested()) objects.push_back(objectTree(*r));
                scenes.push_back({{"scene", s->name()}, {"objects", objects}});
            }
            return scenes;
        }
        if (what == "log") return log::history();
        // Whatever is not one of the words above lists the event counters.
        Json j = Json::object();
        for (const auto& [k, v] : world().counters().all()) j[k] = v;
        return j;
    }

    // Options and hooks are copied, while the output stream is held by reference and must outlive
    // the Runner.
    QaRunOptions options_;
    QaGameHooks hooks_;
    std::ostream& out_;
    QaLanguage language_;
    std::unique_ptr<Engine> engine_;
    std::string settingsPath_;
    std::string tempDir_;
    // Monday 5 January 2026, 10:00 UTC.
    static constexpr std::int64_t kQaClockStart = 1767607200;
    // Seconds added to the fixed start. After 12 seconds of play, clock 3600 and a relaunch leave
    // 3612 here, and the new world counts from its own start, so the time does not jump back.
    std::int64_t clockOffset_ = 0;
    static std::int64_t wallSeconds(World& w) { return static_cast<std::int64_t>(w.time().realtimeSinceStartup()); }
    struct StaticValue {
        std::string type, field;
        Json value;
    };
    std::vector<StaticValue> statics_;
    // The answer of the last successful call, null before the first. A relaunch does not clear it.
    Json lastResult_ = nullptr;
    std::string sceneFailure_;
    QaDeviceServices* device_ = nullptr;  // owned by the world
    std::string platform_ = "desktop";
    std::string deviceLanguage_ = "en";
    // The size given to each launch; the monkey also draws its random points from it.
    int screenW_ = 1920;
    int screenH_ = 1080;
    std::int64_t nextTapId_ = 5000;
};

}  // namespace

// Returns the exit code that the closing line also shows. Should an exception escape, the Runner's
// destructor still shuts the engine down and removes the temporary folder as the stack unwinds.
int runQaScript(std::string_view script, const QaRunOptions& options, const QaGameHooks& hooks, std::ostream& out) {
    Runner runner(options, hooks, out);
    return runner.run(script);
}

}  // namespace engine
