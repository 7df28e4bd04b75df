#pragma once
// The two touch dispatchers. Once per frame each polls the platform's touches (and, on desktop
// and web builds, the left mouse button as finger 10), converts them to world coordinates with
// the main camera and hands them out as began / stationary / moved / pressed / ended.
//
// TouchHandler sits on a controller's object; its owner subscribes to it. TouchHandlerExtended
// is the one global dispatcher every TouchHandlerInterface registers with; it survives scene loads.
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/input/input_state.hpp"
#include "game/interaction/touch_handler_interface.hpp"

namespace engine {
class TypeRegistry;
}

/// What both dispatchers share: the slots, the lists, the frame step and the dispatch order.
class TouchDispatcher : public engine::Behaviour {
public:
    /// (touchFingerId, touchPosition in world units); the mouse is finger 10.
    using TouchEventCallback = engine::Callback<int, engine::Vec2>;
    using TouchEventList = engine::EventList<int, engine::Vec2>;

    TouchDispatcher() = default;
    /// A copy keeps the settings and the last mouse position; its slots and lists start empty.
    TouchDispatcher(const TouchDispatcher& o);

    // Single slots: set replaces, an empty callback clears.
    TouchEventCallback touchBeganCallback;
    TouchEventCallback touchStationaryCallback;
    TouchEventCallback touchMovedCallback;
    TouchEventCallback touchEndedCallback;
    TouchEventCallback touchPressedCallback;
    // Lists: any number of handlers, in the order added (add / remove, or += / -=).
    TouchEventList touchBegan;
    TouchEventList touchStationary;
    TouchEventList touchMoved;
    TouchEventList touchEnded;
    TouchEventList touchPressed;
    /// World position of the mouse touch at its last moved event; kept between gestures.
    engine::Vec3 lastTouchPosition{0, 0, 0};
    /// One directly attached receiver (only TouchHandler sets it).
    engine::Ref<TouchHandlerInterface> touchHandlerInterface;

    void onTouchBegan(TouchEventCallback cb) { touchBeganCallback = std::move(cb); }
    void onTouchStationary(TouchEventCallback cb) { touchStationaryCallback = std::move(cb); }
    void onTouchMoved(TouchEventCallback cb) { touchMovedCallback = std::move(cb); }
    void onTouchEnded(TouchEventCallback cb) { touchEndedCallback = std::move(cb); }
    void onTouchPressed(TouchEventCallback cb) { touchPressedCallback = std::move(cb); }

    void SetActive(bool value) { active_ = value; }
    [[nodiscard]] bool isActive() const { return active_; }

    /// The frame step: every touch this frame, then the mouse where the platform emulates touches.
    void update() override;

protected:
    /// Calls the slots, lists and attached receiver for one touch, in the fixed order per phase.
    void HandleTouch(int touchFingerId, engine::Vec2 touchPosition, engine::TouchPhase phase);
    /// Whether a platform touch of this finger is dispatched at all.
    [[nodiscard]] virtual bool accepts(int /*fingerId*/) const { return true; }

    bool active_ = true;

private:
    friend void registerTouchDispatch(engine::TypeRegistry&);
    bool warnedNoCamera_ = false;
};

/// The basic dispatcher, placed by the scene data on a controller's object.
class TouchHandler : public TouchDispatcher {
public:
    /// When false, only finger 0 is dispatched (the mouse touch is not affected).
    bool multitouch = false;

    /// The global basic dispatcher (for TouchEvent); only Init sets it.
    static engine::Ref<TouchHandler> instance;
    /// Makes the global basic dispatcher on a new object "[TouchHandler]" unless there is one.
    static void Init();

    /// Attaches one receiver directly, replacing an earlier one.
    void setTouchHandlerInterface(TouchHandlerInterface* receiver);

protected:
    [[nodiscard]] bool accepts(int fingerId) const override { return multitouch || fingerId == 0; }

private:
    friend void registerTouchDispatch(engine::TypeRegistry&);
};

/// The global dispatcher: exactly one per run, surviving scene loads.
class TouchHandlerExtended : public TouchDispatcher, public TouchReceiverHub {
public:
    /// The single global dispatcher (empty until the first one is created).
    static engine::Ref<TouchHandlerExtended> instance;
    /// Makes the global dispatcher on a new object "[TouchHandler]" unless there is one.
    static void Init();

    /// The first becomes `instance`; a later one destroys its own object. Both survive loads.
    void awake() override;

    /// Public here: other parts write it directly (the home switches input off under a panel).
    bool& active = active_;

    /// Appends the receiver's five operations to the five lists (twice if called twice).
    void setTouchHandlerInterface(TouchHandlerInterface* receiver) override;
    /// Removes one registration of the receiver from each of the five lists.
    void removeTouchHandlerInterface(TouchHandlerInterface* receiver) override;

    TouchHandlerExtended() = default;
    TouchHandlerExtended(const TouchHandlerExtended& o) : TouchDispatcher(o) {}
};

void registerTouchDispatch(engine::TypeRegistry& registry);
