/*
 * Tests a real SDL window on SDL's dummy video driver, so no display is needed. Most cases fill in
 * an SDL_Event by hand and pass it to translate, which appends platform events to a list or drops
 * the input; one goes through SDL's queue and pollEvents instead. The fixture sets the driver
 * before opening the window and closes the window before restoring it. The last test checks when a
 * display counts as available.
 */
#include "engine/platform/sdl/sdl_window.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/log.hpp"

namespace engine {
namespace {

// Sets a variable, or unsets it when value is null, and puts the earlier state back at the end of
// the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // A copy, since the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SDL's dummy video driver: a real SdlWindow with no display behind it.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opened here and not in a constructor, because a fatal assertion can only stop the test
        // from a function returning void.
        window = SdlWindow::open({.title = "test", .width = 320, .height = 200});
        ASSERT_NE(window, nullptr);
    }
    // Translates one event into a fresh list, bypassing SDL's queue, so the result holds only what
    // this event produced.
    std::vector<PlatformEvent> translated(const SDL_Event& e) {
        PlatformEvents out;
        window->translate(e, out);
        return out.events;
    }
    // Must stay the first member: members are built in this order and destroyed in reverse, so the
    // driver is set before the window opens and restored after it closes.
    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    LogCapture log;
    std::unique_ptr<SdlWindow> window;
};

TEST_F(SdlWindowTest, OpensWithARendererAndSwitchesOffSdlsFakeInput) {
    EXPECT_EQ(window->outputSize(), glm::ivec2(320, 200));
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
    EXPECT_TRUE(SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_RESIZABLE);
    auto renderer = window->createRenderer(true);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->outputSize(), glm::ivec2(320, 200));
    renderer->beginFrame();
    renderer->clear({1, 2, 3, 255});
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(px, w, h));
    // Red and blue differ, so these two checks would also notice swapped channels.
    EXPECT_EQ(px[0], 1);
    EXPECT_EQ(px[2], 3);
    renderer->present();
}

TEST_F(SdlWindowTest, TranslatesInputAndDropsMouseEventsMadeFromTouches) {
    using T = PlatformEvent::Type;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL marks mouse events it makes from touches with this id. Passing them on beside the finger
    // events would report one tap twice.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.x = 10;
    e.button.y = 20;
    EXPECT_TRUE(translated(e).empty());
    e.button.which = 0;
    auto out = translated(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::MouseDown);
    EXPECT_EQ(out[0].position, glm::vec2(10, 20));
    // The device id is still 0, so the button alone causes this event to be dropped.
    e.button.button = SDL_BUTTON_RIGHT;
    EXPECT_TRUE(translated(e).empty());

    // Cleared between cases, because SDL_Event is a union and fields of the last event would
    // otherwise show through.
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(translated(e).empty());

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 123456789;
    e.tfinger.x = 0.5f;
    // Finger positions are fractions of the window. 1.25 lies below the bottom edge and must come
    // through neither clamped nor scaled to pixels.
    e.tfinger.y = 1.25f;
    out = translated(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::FingerUp);
    EXPECT_EQ(out[0].fingerId, 123456789);
    EXPECT_EQ(out[0].position, glm::vec2(0.5f, 1.25f));

    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    EXPECT_EQ(translated(e).at(0).type, T::KeyBack);
    e.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(translated(e).at(0).type, T::KeyBack);
    // The key is still Escape: holding it down must not go back again and again.
    e.key.repeat = 1;
    EXPECT_TRUE(translated(e).empty());

    // Other keys go out by name, down and up; their repeats do not.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    out = translated(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::KeyDown);
    EXPECT_EQ(out[0].key, "Left");
    e.key.repeat = 1;
    EXPECT_TRUE(translated(e).empty());
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_RIGHT;
    out = translated(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::KeyUp);
    EXPECT_EQ(out[0].key, "Right");
    e.key.keysym.sym = SDLK_ESCAPE;  // Escape is the back key: its release is not a key of its own
    EXPECT_TRUE(translated(e).empty());

    e = {};
    e.type = SDL_WINDOWEVENT;
    // Addresses the event to this window by its id.
    e.window.windowID = SDL_GetWindowID(window->sdlWindow());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_EQ(translated(e).at(0).type, T::FocusLost);
    // The focus state follows the translated events, so it can be tested without a window manager.
    EXPECT_FALSE(window->focused());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_EQ(translated(e).at(0).type, T::FocusGained);
    EXPECT_TRUE(window->focused());
}

TEST_F(SdlWindowTest, PollsQueuedEventsAndF11TogglesFullScreen) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F11;
    // SDL copies the event into its queue, which lets e be reused for the quit event.
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    PlatformEvents out;
    // One call must drain both events: the key press does not end the polling before the quit
    // request is read.
    window->pollEvents(out);
    EXPECT_TRUE(out.has(PlatformEvent::Type::KeyFullscreen));
    EXPECT_TRUE(out.has(PlatformEvent::Type::QuitRequested));
    EXPECT_TRUE(window->fullscreen());
}

TEST(SdlWindow, NoDisplayWithoutDisplayVariablesOrWithADummyDriver) {
    {
        // Null values unset both variables, leaving neither an X11 nor a Wayland display to be
        // found.
        ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_FALSE(SdlWindow::displayAvailable());
    }
    // A DISPLAY value is present this time, so the answer must come from the dummy driver, which
    // shows nothing on a screen.
    ScopedEnv display("DISPLAY", ":987"), driver("SDL_VIDEODRIVER", "dummy");
    EXPECT_FALSE(SdlWindow::displayAvailable());
}

}  // namespace
}  // namespace engine
