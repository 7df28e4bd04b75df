#pragma once
// The rooms carousel of the home: the children of ParentGames form a ring, child 0 on screen,
// child 1 waiting to the right, the last child to the left. ChangeGame slides the neighbour in
// and the room on screen out, and tells both rooms' GameScreen.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"

class PetMenuController : public engine::Behaviour {
public:
    // Scene data
    /// Its children are the rooms, in carousel order; child 0 is the room on screen.
    engine::Ref<engine::Transform> ParentGames;
    /// Where a room waits off screen to the right.
    engine::Ref<engine::Transform> rightPosition;
    // Run-time state
    /// rightPosition's world position with x negated, taken when created.
    engine::Vec3 leftPosition{0, 0, 0};

    PetMenuController() = default;
    /// A copy starts with no slide of its own.
    PetMenuController(const PetMenuController& o);

    void awake() override;

    /// `Rigth` true: the room before comes in from the left; false: the room after comes in
    /// from the right.
    void ChangeGame(bool Rigth);
    /// Whether a slide is still running.
    [[nodiscard]] bool isSliding() const;

private:
    /// Ends a slide still running (its end steps run now), so the ring stays in order.
    void FinishSlide();

    std::vector<engine::Tween> slide_;
};

namespace game {
void registerPetMenuController(engine::TypeRegistry& registry);
}
