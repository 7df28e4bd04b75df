#pragma once
// What the window reported since the last poll, in the order it happened, without SDL types.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct PlatformEvent {
    enum class Type {
        FingerDown,     ///< fingerId, position normalised 0..1 of the window (may lie outside)
        FingerMove,     ///< as FingerDown
        FingerUp,       ///< as FingerDown
        FingerCancel,   ///< fingerId only
        MouseDown,      ///< left button; position in window pixels, top-left origin
        MouseUp,        ///< as MouseDown
        MouseMove,      ///< position in window pixels, top-left origin
        FocusLost,
        FocusGained,
        WindowResized,  ///< size = new output size in pixels
        QuitRequested,
        KeyFullscreen,  ///< F11
        KeyBack,        ///< Escape, or the Android back button
        KeyDown,        ///< any other key went down (not its repeats); key = its name
        KeyUp,          ///< as KeyDown
    };
    Type type = Type::QuitRequested;
    std::int64_t fingerId = 0;
    glm::vec2 position{0.f, 0.f};
    glm::ivec2 size{0, 0};
    /// KeyDown / KeyUp: the key's name as SDL spells it ("Left", "Right", "Space", "A").
    std::string key{};
};

/// One frame's worth of platform events, oldest first.
struct PlatformEvents {
    std::vector<PlatformEvent> events;

    void clear() { events.clear(); }
    void push(const PlatformEvent& e) { events.push_back(e); }
    /// True if at least one event of this type arrived.
    [[nodiscard]] bool has(PlatformEvent::Type type) const {
        for (const auto& e : events)
            if (e.type == type) return true;
        return false;
    }
    /// Focus state after these events: +1 gained last, -1 lost last, 0 unchanged.
    [[nodiscard]] int focusChange() const {
        int change = 0;
        for (const auto& e : events) {
            if (e.type == PlatformEvent::Type::FocusGained) change = 1;
            if (e.type == PlatformEvent::Type::FocusLost) change = -1;
        }
        return change;
    }
};

}  // namespace engine
