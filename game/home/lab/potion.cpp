/*
 * Carries a potion from its stand to the pet's mouth. onEnable readies a copy, a touch marks it
 * held and locks the shared MenuSlide, and the end of a touch throws it, calls onUsePotion and
 * unlocks the carousel. HasTouched and canTouch keep these steps in order, so one hand-out gives
 * one throw.
 */
#include "game/home/lab/potion.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/lab/game_controller_pet_lab.hpp"
#include "game/home/lab/menu_slide.hpp"

using Audios = GameControllerPetLab::GameAudios;

namespace {
// Null when there is no lab or the lab has no menu; callers then skip the carousel lock.
MenuSlide* labMenu() {
    GameControllerPetLab* lab = GameControllerPetLab::instance.get();
    return lab ? lab->menu.get() : nullptr;
}
}  // namespace

void Potion::onEnable() {
    engine::tween::kill(&gameObject());  // a copy handed out again starts still
    // Set after the kill, or a shrink still running from the last throw could overwrite it.
    transform().setLocalScale({1, 1, 1});
    HasTouched = false;
    canTouch = true;
    dragFingerId = -1;
}

void Potion::onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) {
    if (!canTouch || care::isOnMenu()) return;
    DragGameObject::onTouchBegan(touchFingerId, touchPosition);
    // Only the finger that took it: a second finger landing on a held potion changes nothing.
    if (!isTouch() || dragFingerId != touchFingerId || HasTouched) return;

    HasTouched = true;
    if (MenuSlide* m = labMenu()) m->canMoveIcons = false;
    care::pickUp(transform(), particleTouch.get(), this, Audios::TOUCH);
}

void Potion::onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) {
    if (!canTouch || !HasTouched) return;
    DragGameObject::onTouchEnded(touchFingerId, touchPosition);
    // The throw ends the hold whichever finger let go (see Food).
    dragFingerId = -1;
    // Cleared with the throw, so another finger lifted later cannot use the same potion twice.
    canTouch = false;
    GameControllerPetLab* lab = GameControllerPetLab::instance.get();
    care::throwToMouth(gameObject(), lab ? lab->MouthPosition.get() : nullptr, Audios::THROW);
    onUsePotion();
    if (MenuSlide* m = labMenu()) m->canMoveIcons = true;
}

void registerPotion(engine::TypeRegistry& r) {
    r.add<Potion>("Potion")
        .base<DragGameObject>()
        .field("particleTouch", &Potion::particleTouch)
        .property<bool>("onUsePotion", [](const Potion& p) { return p.onUsePotion.valid(); }, nullptr)
        .field("HasTouched", &Potion::HasTouched)
        .field("canTouch", &Potion::canTouch);
}
