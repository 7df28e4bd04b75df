#pragma once
// One duck of the duck shoot. It enters at one edge in one of two lanes, glides to the other
// edge bobbing up and down, and goes back to the pool when it leaves. A tomato ("Enemies")
// entering its trigger stops it dead: the flying picture (child 0) turns away, the hit picture
// (child 1, edge-on until then) turns in, tips over backwards and drops, and the duck goes
// back to the pool; with probability 2 in 6 it drops a coin first.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Collider2D;
class Transform;
class TypeRegistry;
}  // namespace engine
class ObjectPooling;

namespace MgPetDuck {

class GameControllerDuckShootPixel;

class Duck : public engine::Behaviour {
public:
    /// Horizontal speed, units per second (template data).
    float xSpeed = 3;
    /// Vertical bobbing speed, units per second (template data).
    float ySpeed = 0.5f;
    /// The duck entered at the right edge and flies to the left.
    bool spawnRight = false;
    /// Copied from the controller before each activation.
    engine::Ref<engine::Transform> x1, x2, y1, y2;
    /// This duck's lane: y1 or y2.
    engine::Ref<engine::Transform> limitY;
    /// Half-height of the bobbing band around the lane (template data).
    float yMovement = 0.25f;
    /// Current vertical direction, +1 or -1.
    int n = 1;
    /// The duck is flying.
    bool move = false;
    engine::Ref<GameControllerDuckShootPixel> gc;
    /// The duck has been hit.
    bool isOnAnimation = false;
    engine::Ref<engine::Collider2D> collider;
    /// Local position of child 1 when the duck was created.
    engine::Vec3 originPosBackDuck{0, 0, 0};
    /// The scene's pool (the coin source).
    engine::Ref<ObjectPooling> pools;

    /// Sorting orders of the back lane (y1) and the front lane (y2).
    static constexpr int BACK_LANE_ORDER = 24;
    static constexpr int FRONT_LANE_ORDER = 27;

    void awake() override;
    /// Each activation launches the duck afresh from an edge.
    void onEnable() override;
    void update() override;
    void onTriggerEnter(engine::Collider2D& other) override;

    engine::Sequence destroyDuck();

private:
    [[nodiscard]] engine::Transform* part(int index) const;
    void setLaneOrder(int order);
};

void registerDuck(engine::TypeRegistry& registry);

}  // namespace MgPetDuck
