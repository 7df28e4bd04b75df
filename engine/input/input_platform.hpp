#pragma once
// Which kind of device the game runs on, for the game's own mouse emulation rule: desktop and
// web builds turn the left mouse button into a touch (finger 10); phones and tablets do not, so
// a touch is never delivered twice. One per World, kept in its service map.
#include <string_view>

namespace engine {

class World;

class InputPlatform {
public:
    enum class Kind { Desktop, Web, Phone };
    /// The finger id the emulated mouse touch uses.
    static constexpr int kMouseFingerId = 10;

    InputPlatform() = default;
    explicit InputPlatform(Kind k) : kind_(k) {}

    /// The world's platform; made on first use as Desktop (the window build).
    static InputPlatform& of(World& world);
    /// Switches the world's platform, and whether its InputState reports a mouse (not on phones).
    static void set(World& world, Kind kind);
    /// "desktop", "web" or "phone"; false (nothing changed) for any other word.
    static bool set(World& world, std::string_view name);

    [[nodiscard]] Kind kind() const { return kind_; }
    /// Whether the left mouse button is turned into touches of finger kMouseFingerId.
    [[nodiscard]] bool emulatesTouchWithMouse() const { return kind_ != Kind::Phone; }

private:
    Kind kind_ = Kind::Desktop;
};

}  // namespace engine
