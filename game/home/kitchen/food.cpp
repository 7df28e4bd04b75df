#include "game/home/kitchen/food.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/kitchen/game_controller_pet_food.hpp"
#include "game/home/pet/pet.hpp"

using Audios = GameControllerPetFood::GameAudios;

void Food::onEnable() {
    engine::tween::kill(&gameObject());  // a copy handed out again starts still
    transform().setLocalScale({1, 1, 1});
    canTouch = true;
    HasTouched = false;
    dragFingerId = -1;
}

void Food::onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) {
    if (!canTouch) return;
    DragGameObject::onTouchBegan(touchFingerId, touchPosition);
    // Only the finger that took it: a second finger landing on a held portion changes nothing.
    if (!isTouch() || dragFingerId != touchFingerId || HasTouched) return;

    HasTouched = true;
    if (GameControllerPetFood* k = GameControllerPetFood::instance.get()) k->canMoveIcons = false;
    care::pickUp(transform(), particleTouch.get(), this, Audios::TOUCH);
}

void Food::onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) {
    if (!canTouch || !HasTouched) return;
    DragGameObject::onTouchEnded(touchFingerId, touchPosition);
    // The throw ends the hold whichever finger let go, so the holding finger no longer drags the
    // portion in flight (and the copy can be picked up when it is handed out again).
    dragFingerId = -1;
    canTouch = false;
    GameControllerPetFood* kitchen = GameControllerPetFood::instance.get();
    care::throwToMouth(gameObject(), kitchen ? kitchen->MouthPos.get() : nullptr, Audios::THROW);

    Pet::food = std::min(Pet::food + static_cast<float>(foodValue), 100.f);
    Pet::SetPrefs();
    onUseObj();
    if (kitchen) kitchen->canMoveIcons = true;
}

void registerFood(engine::TypeRegistry& r) {
    r.add<Food>("Food")
        .base<DragGameObject>()
        .field("foodValue", &Food::foodValue)
        .field("particleTouch", &Food::particleTouch)
        .property<bool>("onUseObj", [](const Food& f) { return f.onUseObj.valid(); }, nullptr)
        .field("canTouch", &Food::canTouch)
        .field("HasTouched", &Food::HasTouched);
}
