#pragma once
// Press notices on world colliders (step 3 of the frame). The pointer is the mouse, or on touch
// screens the first touch; it is hit-tested through the main camera like Physics2D::overlapPoint
// (layer 2 skipped, triggers count, not blocked by UI). Each notice reaches every component of
// the collider's object, while that object is active:
//   onPointerDown        the pointer went down on the collider;
//   onPointerUpAsButton  released on the collider it went down on (before onPointerUp);
//   onPointerUp          released anywhere, to the collider it went down on; a canceled touch
//                        also ends the press this way, but is no click;
//   onPointerExit        the pointer is no longer over the collider it was over.
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"

namespace engine {

class Collider2D;

class PointerNotices : public Service {
public:
    explicit PointerNotices(World& world) : world_(world) {}
    void pointerPhase() override;

    /// The collider the pointer went down on and has not yet released, if any.
    [[nodiscard]] Collider2D* pressed() const;

private:
    World& world_;
    Ref<Collider2D> pressed_;
    Ref<Collider2D> over_;
};

}  // namespace engine
