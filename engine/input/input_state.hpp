#pragma once
// This frame's touches, mouse and keys, built from what the platform (or a test) reported since
// the last frame. Screen pixels count from the bottom left, y up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/platform_events.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;           ///< lowest free id from 0 when it began, kept until it ends
    glm::vec2 position{0, 0};   ///< screen pixels, bottom-left origin, y up
    glm::vec2 deltaPosition{0, 0};  ///< movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
public:
    /// The screen (output) size in pixels; platform positions are converted with it.
    void setScreenSize(int w, int h);
    [[nodiscard]] glm::ivec2 screenSize() const { return screen_; }

    // Input for the coming frame, in the order it happened (from a backend or a test).
    // Positions are screen pixels, bottom-left origin. Raw ids are the platform's own.
    void touchDown(std::int64_t rawId, glm::vec2 px);
    void touchMove(std::int64_t rawId, glm::vec2 px);
    void touchUp(std::int64_t rawId, glm::vec2 px);
    void touchCancel(std::int64_t rawId);
    /// Cancels every touch that is down or about to go down (the window lost focus).
    void cancelAllTouches();
    void mouseDown(glm::vec2 px);
    void mouseUp(glm::vec2 px);
    void mouseMove(glm::vec2 px);

    /// A key by name ("Left", "Space", "A"; letter case does not matter).
    void keyDown(std::string_view name);
    void keyUp(std::string_view name);
    /// Releases every key that is held or about to go down (the window lost focus).
    void releaseAllKeys();

    /// Queues the platform's events: fingers from 0..1 window units, the mouse from top-left
    /// window pixels. Losing focus cancels the touches and releases the keys (their ups may
    /// never come).
    void applyPlatformEvents(const PlatformEvents& events, int windowW, int windowH);

    /// Turns what arrived since the last frame into this frame's touches and mouse. A touch
    /// shows at most one change of phase a frame; later events wait for the next frame.
    void beginFrame();

    /// This frame's touches, in the order they began.
    [[nodiscard]] const std::vector<Touch>& touches() const { return touches_; }
    [[nodiscard]] int touchCount() const { return static_cast<int>(touches_.size()); }
    /// The touch with this finger id this frame, or nullptr.
    [[nodiscard]] const Touch* touchById(int fingerId) const;

    /// The left button went down this frame.
    [[nodiscard]] bool mouseButtonDown() const { return mouseDownNow_; }
    /// The left button is held (true on the frame it went down too).
    [[nodiscard]] bool mouseButton() const { return mouseHeld_; }
    /// The left button went up this frame.
    [[nodiscard]] bool mouseButtonUp() const { return mouseUpNow_; }
    [[nodiscard]] glm::vec2 mousePosition() const { return mousePos_; }
    /// Whether the device has a mouse (true on desktops, the default; false on phones).
    [[nodiscard]] bool mousePresent() const { return mousePresent_; }
    void setMousePresent(bool present) { mousePresent_ = present; }

    /// The key went down this frame.
    [[nodiscard]] bool getKeyDown(std::string_view name) const;
    /// The key is held (true on the frame it went down too).
    [[nodiscard]] bool getKey(std::string_view name) const;
    /// The key went up this frame.
    [[nodiscard]] bool getKeyUp(std::string_view name) const;

    /// The pointer that UI events follow: finger 0 while it is down, else the mouse if present.
    struct Pointer {
        bool down = false;      ///< pressed this frame
        bool held = false;      ///< pressed now (true on the frame it went down too)
        bool up = false;        ///< released this frame
        glm::vec2 position{0, 0};  ///< screen pixels, bottom-left origin
        bool valid = false;     ///< false when there is neither a finger 0 nor a mouse
        bool canceled = false;  ///< finger 0 was canceled this frame (no release, no click)
        bool fromTouch = false;
    };
    [[nodiscard]] Pointer pointer() const;

    /// Forgets every touch, the mouse button, the keys and everything queued.
    void reset();

private:
    struct RawEvent {
        enum class Kind { Down, Move, Up, Cancel } kind;
        std::int64_t rawId;
        glm::vec2 px;
    };
    struct MouseEvent {
        enum class Kind { Down, Up, Move } kind;
        glm::vec2 px;
    };
    struct Active {
        std::int64_t rawId;
        Touch touch;
        glm::vec2 previous;
        bool changedPhase;  // began, ended or was canceled this frame
    };
    struct KeyEvent {
        std::string name;  // lower case
        bool down;
    };
    struct KeyInfo {
        std::string name;
        bool held = false, downNow = false, upNow = false;
    };
    int lowestFreeFingerId() const;
    void processKeys();
    [[nodiscard]] const KeyInfo* keyInfo(std::string_view name) const;
    Active* findActive(std::int64_t rawId);
    void processTouches();
    void processMouse();

    glm::ivec2 screen_{1920, 1080};
    std::vector<RawEvent> pendingTouches_;
    std::vector<MouseEvent> pendingMouse_;
    std::vector<Active> active_;
    std::vector<Touch> touches_;
    glm::vec2 mousePos_{0, 0};
    bool mouseHeld_ = false, mouseDownNow_ = false, mouseUpNow_ = false;
    bool mousePresent_ = true;
    glm::vec2 lastFingerZero_{0, 0};
    std::vector<KeyEvent> pendingKeys_;
    std::vector<KeyInfo> keys_;  // every key seen so far; a handful
};

}  // namespace engine
