/*
 * Slides rooms by tweening two children of ParentGames and keeps the current room in the order of
 * those children, not in an index. ChangeGame first finishes any earlier slide, then picks the
 * neighbour, places it off screen, activates it, tells both rooms and starts two tweens kept in
 * slide_. The reordering happens in an end step, so the child order is only up to date once that
 * step has run.
 */
#include "game/home/shell/pet_menu_controller.hpp"

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "game/home/shell/game_screen.hpp"

namespace {
// A room without a GameScreen still slides; it is just not told.
void tellScreen(engine::Transform& room, bool on) {
    if (auto* screen = room.gameObject().getComponent<GameScreen>()) screen->ChangingScreen(on);
}
}  // namespace

PetMenuController::PetMenuController(const PetMenuController& o)
    : engine::Behaviour(o), ParentGames(o.ParentGames), rightPosition(o.rightPosition), leftPosition(o.leftPosition) {}

void PetMenuController::awake() {
    if (!rightPosition) {
        engine::log::warning("PetMenuController ", gameObject().path(), ": no rightPosition");
        return;
    }
    const engine::Vec3 r = rightPosition->position();
    // Only x is mirrored: a right position of (12, 1, 0) gives (-12, 1, 0). Rooms on screen sit at
    // the world origin, so both waiting places are equally far from it.
    leftPosition = {-r.x, r.y, r.z};
}

void PetMenuController::FinishSlide() {
    // Completing runs the end steps (hide, reorder); a slide whose rooms were killed is skipped.
    auto running = std::move(slide_);
    // The list is emptied before completing anything, so an end step that touched slide_ would not
    // disturb the loop below.
    slide_.clear();
    for (auto& t : running)
        if (t.active()) t.complete();
}

bool PetMenuController::isSliding() const {
    for (const auto& t : slide_)
        if (t.active()) return true;
    return false;
}

void PetMenuController::ChangeGame(bool Rigth) {
    if (!ParentGames || !rightPosition) {
        engine::log::warning("PetMenuController ", gameObject().path(), ": ParentGames and rightPosition are needed");
        return;
    }
    // A ring of one room has nowhere to go: sliding it would take the only room off screen.
    if (ParentGames->childCount() < 2) return;
    // Without this, a slide the other way during a slide would leave two rooms on screen.
    FinishSlide();

    // The children are read only after FinishSlide, because its end steps can change which room is
    // child 0.
    engine::Transform* parent = ParentGames.get();
    engine::Transform* outgoing = parent->child(0);
    const engine::Vec3 right = rightPosition->position();
    engine::Ref<engine::Transform> parentRef(parent);
    engine::Ref<engine::Transform> outRef(outgoing);

    if (Rigth) {
        // With two rooms the last child is also child 1, so both directions bring in the same
        // room, only from opposite sides.
        engine::Transform* incoming = parent->child(parent->childCount() - 1);
        engine::tween::kill(incoming);
        incoming->setPosition(leftPosition);
        incoming->gameObject().setActive(true);
        tellScreen(*incoming, true);
        // This tween is the shorter one, so the outgoing room is hidden at 0.25 s, before its own
        // 0.3 s move ends. The incoming room is still last at that point, and moving it to the
        // front turns A B C into C A B. The refs are checked because a room may be gone by then.
        slide_.push_back(engine::tween::move(*incoming, {0, 0, 0}, 0.25f).onComplete(this, [parentRef, outRef] {
            if (outRef) outRef->gameObject().setActive(false);
            if (parentRef && parentRef->childCount() > 0)
                parentRef->child(parentRef->childCount() - 1)->setAsFirstSibling();
        }));
        tellScreen(*outgoing, false);
        engine::tween::kill(outgoing);
        slide_.push_back(engine::tween::move(*outgoing, right, 0.3f));
    } else {
        engine::Transform* incoming = parent->child(1);
        engine::tween::kill(incoming);
        incoming->setPosition(right);
        incoming->gameObject().setActive(true);
        tellScreen(*incoming, true);
        slide_.push_back(engine::tween::move(*incoming, {0, 0, 0}, 0.3f));
        engine::tween::kill(outgoing);
        tellScreen(*outgoing, false);
        // Here the outgoing room's tween carries the end step: sending it to the back turns A B C
        // into B C A, which leaves the incoming room as child 0.
        slide_.push_back(engine::tween::move(*outgoing, leftPosition, 0.3f).onComplete(this, [outRef] {
            if (!outRef) return;
            outRef->setAsLastSibling();
            outRef->gameObject().setActive(false);
        }));
    }
}

namespace game {
void registerPetMenuController(engine::TypeRegistry& registry) {
    registry.add<PetMenuController>("PetMenuController")
        .field("ParentGames", &PetMenuController::ParentGames)
        .field("rightPosition", &PetMenuController::rightPosition)
        .field("leftPosition", &PetMenuController::leftPosition)
        .property<bool>("isSliding", [](const PetMenuController& c) { return c.isSliding(); }, {})
        .op("ChangeGame", &PetMenuController::ChangeGame);
}
}  // namespace game
