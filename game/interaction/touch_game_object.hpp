#pragma once
// Touchable world objects: TouchGameObject turns touches on its object into the scene-wired
// lists onTouched (a finger came onto it) and offTouched (that finger left it or was lifted),
// with two optional code callbacks. A finger holds at most one touchable object at a time
// (the shared fingerIds list). TouchEvent is a stand-alone variant on the global basic
// dispatcher. TapGameObject and TouchGameObjectComplete are empty markers.
#include "engine/base/math.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/interaction/touch_handler_interface.hpp"

class TouchGameObject : public TouchHandlerInterface {
public:
    using TouchEventCallback = engine::Callback<int, engine::Vec2>;

    TouchGameObject() = default;
    TouchGameObject(const TouchGameObject& o);

    /// Whether a finger that slides onto the object (after beginning elsewhere) counts.
    bool touchFromOut = true;
    engine::ActionList onTouched;
    engine::ActionList offTouched;
    /// Code callbacks fired with onTouched / offTouched (the feedback components set them).
    TouchEventCallback touchBeganCallback;
    TouchEventCallback touchEndedCallback;

    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) override;
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int, engine::Vec2) override {}
    void onTouchMoved(int, engine::Vec2) override {}

    /// Replaces touchBeganCallback.
    void onTouchBegan(TouchEventCallback cb) { touchBeganCallback = std::move(cb); }
    /// Replaces touchEndedCallback.
    void onTouchEnded(TouchEventCallback cb) { touchEndedCallback = std::move(cb); }
    /// true: touches count even over UI elements; false: a touch over UI is refused.
    void setThroughUI(bool throughUI) { forceThroughUI = throughUI; }

    /// Back to free on every activation (the shared fingerIds list is left alone).
    void onEnable() override;

    /// True while no finger holds the object.
    [[nodiscard]] bool isFree() const { return isOutGameObject; }

private:
    friend void registerTouchGameObjects(engine::TypeRegistry&);
    bool onThisObject(engine::Vec2 position);
    void take(int finger, engine::Vec2 position);
    void release(int finger, engine::Vec2 position);

    engine::RaycastHit2D touchOn;
    bool forceThroughUI = true;
    bool isOutGameObject = true;
    bool isTouching = false;
};

/// Fires onTouchBegan / onTouchPressed / onTouchEnded / onTouchClick for touches on an object of
/// its own name, through the global basic dispatcher (TouchHandler::instance).
class TouchEvent : public engine::Behaviour {
public:
    engine::ActionList onTouchBegan;
    engine::ActionList onTouchPressed;
    engine::ActionList onTouchEnded;
    engine::ActionList onTouchClick;

    TouchEvent() = default;
    TouchEvent(const TouchEvent& o);

    void start() override;
    void onDestroy() override;

    void touchBegan(int finger, engine::Vec2 position);
    void touchPressed(int finger, engine::Vec2 position);
    void touchEnded(int finger, engine::Vec2 position);

private:
    friend void registerTouchGameObjects(engine::TypeRegistry&);
    bool onThisObject(engine::Vec2 position);

    engine::RaycastHit2D hit_;
    int fingerId = -1;
};

/// Marks an object as tappable; no behaviour of its own.
class TapGameObject : public engine::Behaviour {};
/// Marks a touchable object as done; no behaviour of its own.
class TouchGameObjectComplete : public engine::Behaviour {};

void registerTouchGameObjects(engine::TypeRegistry& registry);
