#pragma once
// The screen the game is shown on: size in pixels and density. One per World, kept in its
// service map (no statics, so tests and relaunches each get their own).
#include <glm/vec2.hpp>

namespace engine {

class World;

class Screen {
public:
    Screen() = default;
    Screen(int w, int h, float dpi = 96.f) : width_(w), height_(h), dpi_(dpi) {}

    /// The world's screen; made on first use from the InputState's size (else 1920x1080).
    static Screen& of(World& world);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] glm::ivec2 size() const { return {width_, height_}; }
    [[nodiscard]] float dpi() const { return dpi_; }
    /// Sets the size (sizes below 1 become 1) and tells the world's InputState, if any.
    void setSize(int w, int h);
    void setDpi(float dpi) { dpi_ = dpi > 0 ? dpi : 96.f; }

private:
    World* world_ = nullptr;
    int width_ = 1920;
    int height_ = 1080;
    float dpi_ = 96.f;
};

}  // namespace engine
