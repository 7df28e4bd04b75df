/*
 * Moves an object with one finger through three touch callbacks tied together by dragFingerId: a
 * touch that begins on the object sets it, and the pressed and ended callbacks ignore other
 * fingers until the end resets it to -1. targetFor() turns the finger's position into the
 * object's. With a body the move goes through movePosition and the finger's speed is measured on
 * the way; without one the transform is set directly.
 */
#include "game/interaction/drag_game_object.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

using engine::Vec2;
using engine::Vec3;

// Leaves out the callback, the last hit and the body reference, so a copy finds its own body in
// start() and has no listener until one is set.
DragGameObject::DragGameObject(const DragGameObject& o)
    : TouchHandlerInterface(o),
      dragType(o.dragType),
      dragFingerId(o.dragFingerId),
      touchDelta(o.touchDelta),
      rigidbodyType2D(o.rigidbodyType2D),
      positionTemp(o.positionTemp),
      lastTouchPosition(o.lastTouchPosition),
      finalVelocity(o.finalVelocity) {}

void DragGameObject::start() {
    TouchHandlerInterface::start();
    rigidbody2D = gameObject().getComponent<engine::Rigidbody2D>();
    if (rigidbody2D) rigidbodyType2D = rigidbody2D->bodyType();
}

Vec3 DragGameObject::targetFor(Vec2 touchPosition) const {
    Vec3 p{touchPosition.x, touchPosition.y, transform().position().z};
    if (dragType == DragType::Delta) {
        p.x += touchDelta.x;
        p.y += touchDelta.y;
    }
    return p;
}

void DragGameObject::onTouchBegan(int touchFingerId, Vec2 touchPosition) {
    touchOn = engine::Physics2D::raycastPoint(world(), touchPosition);
    if (!touchOn || touchOn.gameObject() != &gameObject() || dragFingerId != -1) return;
    dragFingerId = touchFingerId;
    if (engine::Rigidbody2D* rb = rigidbody2D.get()) {
        rb->setConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        rb->setAngularVelocity(0);
        rb->setRotation(0);
        rb->setVelocity({0, 0});
        // Gives the first velocity measurement its starting point; otherwise it would span the
        // distance from the previous drag.
        lastTouchPosition = touchPosition;
    }
    if (dragType == DragType::Delta) {
        const Vec3 p = transform().position();
        // An object at (3, 2) touched at (2.5, 1.5) stores (0.5, 0.5), so a finger at (4, 4) puts
        // it at (4.5, 4.5).
        touchDelta = {p.x - touchPosition.x, p.y - touchPosition.y};
    }
}

void DragGameObject::onTouchPressed(int touchFingerId, Vec2 touchPosition) {
    if (touchFingerId != dragFingerId) return;
    positionTemp = targetFor(touchPosition);
    engine::Rigidbody2D* rb = rigidbody2D.get();
    if (!rb) {
        transform().setPosition(positionTemp);
        return;
    }
    rb->movePosition({positionTemp.x, positionTemp.y});
    rb->setVelocity({0, 0});
    // A frozen game (time scale 0) has no step to measure over: the finger counts as still.
    const float dt = world().time().deltaTime();
    // Covers the last step alone: 0.2 units in 0.02 s is 10 units per second, and a finger held
    // still brings it back to 0 before release.
    finalVelocity = dt > 0 ? (touchPosition - lastTouchPosition) / dt : Vec2(0, 0);
    lastTouchPosition = touchPosition;
}

void DragGameObject::onTouchEnded(int touchFingerId, Vec2 touchPosition) {
    if (touchFingerId != dragFingerId) return;
    positionTemp = targetFor(touchPosition);
    if (engine::Rigidbody2D* rb = rigidbody2D.get()) {
        rb->movePosition({positionTemp.x, positionTemp.y});
        rb->setBodyType(rigidbodyType2D);
        rb->setConstraints(engine::RigidbodyConstraints2D::None);
        // Called through a local copy, so a listener may replace onEndDragCallback while it runs.
        // dragFingerId is reset afterwards, so isTouch() is still true inside the listener.
        OnEndDragCallback cb = onEndDragCallback;
        cb(finalVelocity);
    } else {
        transform().setPosition(positionTemp);
    }
    dragFingerId = -1;
}

void registerDragGameObject(engine::TypeRegistry& r) {
    r.add<DragGameObject>("DragGameObject")
        .base<TouchHandlerInterface>()
        .property<bool>("onEndDragCallback", [](const DragGameObject& d) { return d.onEndDragCallback.valid(); },
                        nullptr)
        .field("dragType", &DragGameObject::dragType)
        .property<engine::Ref<engine::Collider2D>>(
            "touchOn", [](const DragGameObject& d) { return d.touchOn.collider; }, nullptr)
        .field("dragFingerId", &DragGameObject::dragFingerId)
        .field("positionTemp", &DragGameObject::positionTemp)
        .field("lastTouchPosition", &DragGameObject::lastTouchPosition)
        .field("finalVelocity", &DragGameObject::finalVelocity)
        .field("touchDelta", &DragGameObject::touchDelta)
        .field("rigidbody2D", &DragGameObject::rigidbody2D)
        .field("rigidbodyType2D", &DragGameObject::rigidbodyType2D)
        .op("isTouch", &DragGameObject::isTouch);
}
