/*
 * Once per call the pointer is hit-tested, then compared with two remembered colliders: the one
 * pressed and the one last under the pointer. Press and release notices go out first, and the
 * hover comparison follows, so an exit comes after them.
 */
#include "engine/physics/pointer_notices.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/input_state.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {

template <typename Fn>
void notify(Collider2D* c, Fn fn) {
    if (!c) return;
    GameObject& g = c->gameObject();
    if (!g.activeInHierarchy()) return;
    // A callback may destroy a component or switch the object off, so both are checked again
    // before each call.
    auto comps = g.components();
    for (auto& comp : comps)
        if (comp->alive() && g.activeInHierarchy()) fn(*comp);
}

}  // namespace

Collider2D* PointerNotices::pressed() const { return pressed_.get(); }

void PointerNotices::pointerPhase() {
    const InputState* input = world_.service<InputState>();
    if (!input) return;
    const InputState::Pointer p = input->pointer();
    Collider2D* hit = nullptr;
    // Without a valid pointer or a main camera hit stays null, which ends any hover with an exit.
    if (p.valid) {
        if (Camera* cam = Camera::main(world_)) {
            const Vec3 w = cam->screenToWorldPoint({p.position.x, p.position.y, 0.f});
            hit = Physics2D::overlapPoint(world_, {w.x, w.y});
        }
    }
    if (p.down) {
        pressed_ = Ref<Collider2D>(hit);
        notify(hit, [](Component& c) { c.onPointerDown(); });
    } else if (p.up || p.canceled) {
        Collider2D* was = pressed_.get();
        // Cleared before the notices, so pressed() already returns null inside them.
        pressed_ = nullptr;
        if (was && p.up && hit == was) notify(was, [](Component& c) { c.onPointerUpAsButton(); });
        notify(was, [](Component& c) { c.onPointerUp(); });
    }
    // A notice above may have destroyed or moved things; hover only tracks identity.
    if (hit != over_.get()) {
        Collider2D* left = over_.get();
        over_ = Ref<Collider2D>(hit);
        notify(left, [](Component& c) { c.onPointerExit(); });
    }
}

}  // namespace engine
