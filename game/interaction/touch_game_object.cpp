/*
 * Turns finger positions into touch events for the object that a 2D raycast hits. TouchGameObject
 * keeps its finger in actualTouchFingerId and also lists it in fingerIds, which all such objects
 * share, so a finger held by one is not taken by another. TouchEvent instead subscribes to
 * TouchHandler in start, unsubscribes in onDestroy and tracks its touch in its own fingerId. In
 * both, a touch can end by sliding off the object as well as by lifting.
 */
#include "game/interaction/touch_game_object.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/interaction/touch_handler.hpp"

using engine::Vec2;

namespace {
// True while any object lists this finger, including the one that asks.
bool holds(int finger) {
    const auto& ids = TouchHandlerInterface::fingerIds;
    return std::find(ids.begin(), ids.end(), finger) != ids.end();
}
}  // namespace

// ---------------------------------------------------------------- TouchGameObject

TouchGameObject::TouchGameObject(const TouchGameObject& o)
    : TouchHandlerInterface(o),
      touchFromOut(o.touchFromOut),
      onTouched(o.onTouched),
      offTouched(o.offTouched),
      forceThroughUI(o.forceThroughUI),
      isOutGameObject(o.isOutGameObject),
      isTouching(o.isTouching) {}

// Back to the untouched state: a leftover isTouching or a false isOutGameObject would make
// onTouchBegan refuse every new touch.
void TouchGameObject::onEnable() {
    isOutGameObject = true;
    isTouching = false;
    actualTouchFingerId = -1;
}

bool TouchGameObject::onThisObject(Vec2 position) {
    touchOn = engine::Physics2D::raycastPoint(world(), position);
    // Only the object that the raycast returns counts, so one covered by another collider is not
    // touched. The hit stays in touchOn, where the registry can read it.
    return touchOn && touchOn.gameObject() == &gameObject();
}

void TouchGameObject::take(int finger, Vec2 position) {
    isOutGameObject = false;
    fingerIds.push_back(finger);
    onTouched.invoke();
    // The callback is copied before the call, so a handler may replace touchBeganCallback while it
    // runs without destroying the function being executed.
    TouchEventCallback cb = touchBeganCallback;
    cb(finger, position);
    // Set after the listeners have run; until then actualTouchFingerId still has its earlier
    // value.
    actualTouchFingerId = finger;
}

// Shared end of a touch for slide-out and lift. The finger stays in fingerIds until offTouched and
// the callback have run, so no other object can take it in the meantime.
void TouchGameObject::release(int finger, Vec2 position) {
    isOutGameObject = true;
    offTouched.invoke();
    isTouching = false;
    TouchEventCallback cb = touchEndedCallback;
    cb(finger, position);
    // Only the holding finger's entry goes (one occurrence), as the list is shared.
    if (auto it = std::find(fingerIds.begin(), fingerIds.end(), actualTouchFingerId); it != fingerIds.end())
        fingerIds.erase(it);
    actualTouchFingerId = -1;
}

void TouchGameObject::onTouchBegan(int finger, Vec2 position) {
    if (!onThisObject(position)) return;
    // Refuses a finger that some object already holds, and a second finger while this object is
    // touched.
    if (!gameObject().activeInHierarchy() || holds(finger) || !isOutGameObject || isTouching) return;
    if (!forceThroughUI && isPointerOverUIObject()) return;
    isOutGameObject = false;
    fingerIds.push_back(finger);
    // Set only for a touch that began on the object; take, used for sliding in, leaves it alone.
    isTouching = true;
    onTouched.invoke();
    TouchEventCallback cb = touchBeganCallback;
    cb(finger, position);
    actualTouchFingerId = finger;
}

void TouchGameObject::onTouchPressed(int finger, Vec2 position) {
    if (onThisObject(position)) {
        // Slide-in: no test of isOutGameObject, isTouching or activity here.
        if (holds(finger) || !touchFromOut) return;
        if (!forceThroughUI && isPointerOverUIObject()) return;
        take(finger, position);
    } else if (finger == actualTouchFingerId && !isOutGameObject) {
        // Only the object's own finger can end the touch. Its entry is then gone from the list, so
        // a finger dragged along a row of objects with touchFromOut can leave one and enter the
        // next.
        release(finger, position);  // slide-out
    }
}

void TouchGameObject::onTouchEnded(int finger, Vec2 position) {
    if (finger != actualTouchFingerId || isOutGameObject) return;
    release(finger, position);  // lifted anywhere: no hit test
}

// ---------------------------------------------------------------- TouchEvent

TouchEvent::TouchEvent(const TouchEvent& o)
    : Behaviour(o),
      onTouchBegan(o.onTouchBegan),
      onTouchPressed(o.onTouchPressed),
      onTouchEnded(o.onTouchEnded),
      onTouchClick(o.onTouchClick) {}

void TouchEvent::start() {
    // Init runs before instance is read; if there is still no handler, the component simply
    // receives no events.
    TouchHandler::Init();
    if (TouchHandler* d = TouchHandler::instance.get()) {
        d->touchBegan.add(bind(&TouchEvent::touchBegan));
        d->touchPressed.add(bind(&TouchEvent::touchPressed));
        d->touchEnded.add(bind(&TouchEvent::touchEnded));
    }
    fingerId = -1;
}

void TouchEvent::onDestroy() {
    if (TouchHandler* d = TouchHandler::instance.get()) {
        // Each removal uses the same binding as start did. Left subscribed, the handler would keep
        // a callback to a destroyed object.
        d->touchBegan.remove(bind(&TouchEvent::touchBegan));
        d->touchPressed.remove(bind(&TouchEvent::touchPressed));
        d->touchEnded.remove(bind(&TouchEvent::touchEnded));
    }
}

// Name equality, so objects with the same name answer for each other.
bool TouchEvent::onThisObject(Vec2 position) {
    hit_ = engine::Physics2D::raycastPoint(world(), position);
    return hit_ && hit_.gameObject()->name() == gameObject().name();
}

void TouchEvent::touchBegan(int finger, Vec2 position) {
    // While a touch is being followed, further fingers do not start another; -1 means that none
    // is.
    if (fingerId != -1) return;
    if (!onThisObject(position)) return;
    onTouchBegan.invoke();
    fingerId = finger;
}

void TouchEvent::touchPressed(int /*finger*/, Vec2 position) {
    if (fingerId == -1) return;
    if (onThisObject(position)) {
        onTouchPressed.invoke();
    } else {
        // Sliding off reports the end without a click, and clearing fingerId keeps the later lift
        // from reporting it again.
        onTouchEnded.invoke();
        fingerId = -1;
    }
}

void TouchEvent::touchEnded(int /*finger*/, Vec2 position) {
    if (fingerId == -1) return;
    if (!onThisObject(position)) return;  // the slide-off was reported by the pressed step
    // A lift on the object sends the end first and the click second, so click listeners run after
    // the end has been handled.
    onTouchEnded.invoke();
    onTouchClick.invoke();
    fingerId = -1;
}

// ---------------------------------------------------------------- registry

void registerTouchGameObjects(engine::TypeRegistry& r) {
    using engine::Json;
    // touchOn and the two callbacks have getters but no setters. A callback is code and has no
    // value to write out, so only whether one is bound is shown.
    r.add<TouchGameObject>("TouchGameObject")
        .base<TouchHandlerInterface>()
        .field("touchFromOut", &TouchGameObject::touchFromOut)
        .field("onTouched", &TouchGameObject::onTouched)
        .field("offTouched", &TouchGameObject::offTouched)
        .property<engine::Ref<engine::Collider2D>>(
            "touchOn", [](const TouchGameObject& t) { return t.touchOn.collider; }, nullptr)
        .field("forceThroughUI", &TouchGameObject::forceThroughUI)
        .field("isOutGameObject", &TouchGameObject::isOutGameObject)
        .field("isTouching", &TouchGameObject::isTouching)
        .property<bool>("touchBeganCallback", [](const TouchGameObject& t) { return t.touchBeganCallback.valid(); },
                        nullptr)
        .property<bool>("touchEndedCallback", [](const TouchGameObject& t) { return t.touchEndedCallback.valid(); },
                        nullptr)
        .op("setThroughUI", &TouchGameObject::setThroughUI);
    r.add<TouchEvent>("TouchEvent")
        .field("onTouchBegan", &TouchEvent::onTouchBegan)
        .field("onTouchPressed", &TouchEvent::onTouchPressed)
        .field("onTouchEnded", &TouchEvent::onTouchEnded)
        .field("onTouchClick", &TouchEvent::onTouchClick)
        .property<engine::Ref<engine::Collider2D>>(
            "hit", [](const TouchEvent& t) { return t.hit_.collider; }, nullptr)
        .field("fingerId", &TouchEvent::fingerId)
        .op("touchBegan", &TouchEvent::touchBegan)
        .op("touchPressed", &TouchEvent::touchPressed)
        .op("touchEnded", &TouchEvent::touchEnded);
    r.add<TapGameObject>("TapGameObject");
    r.add<TouchGameObjectComplete>("TouchGameObjectComplete");
}
