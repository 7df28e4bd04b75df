/*
 * One finger at a time steers this object, with followedFinger as the lock: a touch that begins
 * while it is -1 claims it, pressed events then move the object for that finger alone, and its end
 * frees the lock and starts the glide to restPosition.
 */
#include "game/home/pet/pet_look_target.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/interaction/touch_handler.hpp"

void PetLookTarget::awake() {
    TouchHandlerExtended::Init();  // it listens to every finger, as the rooms' controllers do
    restPosition = transform().localPosition();
}

void PetLookTarget::moveTo(engine::Vec2 p) {
    engine::Transform& t = transform();
    // Ends a glide home still running, which would otherwise keep pulling the object off the
    // finger. The z is kept below because a touch has only x and y.
    engine::tween::kill(&t);
    t.setPosition({p.x, p.y, t.position().z});
}

void PetLookTarget::onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) {
    if (followedFinger != -1 || !gameObject().activeInHierarchy()) return;
    followedFinger = touchFingerId;
    moveTo(touchPosition);
}

void PetLookTarget::onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) {
    if (touchFingerId == followedFinger) moveTo(touchPosition);
}

void PetLookTarget::onTouchEnded(int touchFingerId, engine::Vec2) {
    if (touchFingerId != followedFinger) return;
    followedFinger = -1;
    engine::tween::localMove(transform(), restPosition, returnTime).setEase(engine::Ease::InOutSine);
}

void registerPetLookTarget(engine::TypeRegistry& r) {
    r.add<PetLookTarget>("PetLookTarget")
        .base<TouchHandlerInterface>()
        .field("returnTime", &PetLookTarget::returnTime)
        .field("followedFinger", &PetLookTarget::followedFinger)
        .field("restPosition", &PetLookTarget::restPosition);
}
