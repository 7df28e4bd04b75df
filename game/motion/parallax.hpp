#pragma once
// Scrolls a sprite across the screen along x or y and wraps it round: either the object itself
// (simple) or an endless, seamless row of copies of it that fills the screen (complete).
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"

namespace engine {
class GameObject;
}

class Parallax : public engine::Behaviour {
public:
    static constexpr int INIT = 0;
    static constexpr int STOP = 1;
    static constexpr int MOVE = 2;

    enum class ParallaxOrientation { X = 0, Y = 1 };
    enum class ParallaxType { simple = 0, complete = 1 };

    ParallaxOrientation parallaxOrientation = ParallaxOrientation::X;
    ParallaxType parallaxType = ParallaxType::simple;
    /// World units per second.
    float velocity = 1.f;
    /// Moves towards positive x or y instead of negative.
    bool reverse = false;
    bool autoplay = true;
    /// When false, the first wrap stops the movement.
    bool autorestart = true;

    Parallax() = default;
    /// A copy keeps the settings; it measures the screen and makes its own row when it runs.
    Parallax(const Parallax& o);

    void awake() override;
    void start() override;
    void update() override;

    /// Puts the object (a simple parallax) or the row (a complete one) at the start of its path.
    void setInitPosition();
    void setVelocity(float v) { velocity = v; }
    void stop() { state = STOP; }
    void play() { state = MOVE; }
    [[nodiscard]] int getState() const { return state; }

    /// The copies of a complete row, in index order (empty for a simple one).
    [[nodiscard]] std::vector<engine::GameObject*> tileObjects() const;
    [[nodiscard]] int tileCount() const { return quantity; }
    [[nodiscard]] float originCoordinate() const { return originPosition; }
    [[nodiscard]] float limitCoordinate() const { return limitPosition; }

private:
    [[nodiscard]] float along(engine::Vec3 p) const;
    void setAlong(engine::Vec3& p, float v) const;
    [[nodiscard]] float tileSize() const;
    void moveOne(engine::Transform& t, int index);

    int state = INIT;
    float screenWidth = 0, screenHeight = 0;
    float width = 0, height = 0;
    engine::Vec3 pointA{0}, pointB{0};
    int quantity = 0;
    float originPosition = 0, limitPosition = 0;
    int direction = -1;
    engine::Vec3 tmpPosition{0};
    std::vector<engine::Ref<engine::GameObject>> tiles;
    bool measured_ = false;  // the screen and the sprite were measured (awake found both)
    bool isTile_ = false;    // a copy inside a row: it does nothing and is removed at once
};

ENGINE_ENUM_NAMES(Parallax::ParallaxOrientation, {"X", Parallax::ParallaxOrientation::X},
                  {"Y", Parallax::ParallaxOrientation::Y});
ENGINE_ENUM_NAMES(Parallax::ParallaxType, {"simple", Parallax::ParallaxType::simple},
                  {"complete", Parallax::ParallaxType::complete});
