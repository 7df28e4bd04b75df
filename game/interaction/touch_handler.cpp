/*
 * Polls touches and the emulated mouse once per frame, converts their screen positions to world
 * units through the main camera and passes each to HandleTouch, which calls slots, lists and the
 * attached receiver in an order fixed per phase. The basic and the global dispatcher share this
 * path and differ in which fingers they accept and how receivers are attached. Receivers find the
 * global one through a lookup installed during static initialisation; those that started before it
 * existed are registered when it becomes `instance`. The last part exposes both dispatchers to
 * scene data and queries.
 */
#include "game/interaction/touch_handler.hpp"

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_platform.hpp"
#include "engine/render/camera.hpp"
#include "game/interaction/touch_handler_interface.hpp"

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

engine::Ref<TouchHandler> TouchHandler::instance;
engine::Ref<TouchHandlerExtended> TouchHandlerExtended::instance;

namespace {
// Receivers find the global dispatcher through their hub interface.
TouchReceiverHub* globalDispatcher() { return TouchHandlerExtended::instance.get(); }
// Exists for its initialiser: the comma expression installs the lookup and yields true. The lookup
// reads `instance` on each call, so a dispatcher created later is found without installing
// anything again.
[[maybe_unused]] const bool kHubLookupInstalled = (TouchReceiverHub::setGlobalLookup(&globalDispatcher), true);
}  // namespace

// The attached receiver is carried over, unlike the handlers in slots and lists. warnedNoCamera_
// is not copied, so the copy can log its own missing-camera warning.
TouchDispatcher::TouchDispatcher(const TouchDispatcher& o)
    : Behaviour(o),
      lastTouchPosition(o.lastTouchPosition),
      touchHandlerInterface(o.touchHandlerInterface),
      active_(o.active_) {}

void TouchDispatcher::update() {
    // Phases that pass while the dispatcher is inactive are not queued here, so they are not
    // replayed once it is active again.
    if (!active_) return;
    engine::World& w = world();
    const engine::InputState* input = w.service<engine::InputState>();
    if (!input) return;
    engine::Camera* cam = engine::Camera::main(w);
    if (!cam) {
        // Warns once per dispatcher, and only when there is input to lose, so a scene without a
        // camera stays quiet until someone touches it.
        if (!warnedNoCamera_ && (input->touchCount() > 0 || input->mouseButton() || input->mouseButtonUp())) {
            engine::log::warning("TouchHandler: no main camera, touches are not dispatched");
            warnedNoCamera_ = true;
        }
        return;
    }
    auto toWorld = [cam](glm::vec2 px) { return cam->screenToWorldPoint({px.x, px.y, 0.f}); };
    // The loop runs over a local list, so handlers called from HandleTouch cannot disturb the
    // iteration.
    const std::vector<engine::Touch> touches = input->touches();
    for (const engine::Touch& t : touches) {
        // A refused finger is skipped in every phase. With multitouch off, fingers 0 and 1 down
        // together give events for finger 0 alone.
        if (!accepts(t.fingerId)) continue;
        const Vec3 p = toWorld(t.position);
        HandleTouch(t.fingerId, {p.x, p.y}, t.phase);
    }
    if (!engine::InputPlatform::of(w).emulatesTouchWithMouse()) return;
    constexpr int mouse = engine::InputPlatform::kMouseFingerId;
    const Vec3 m = toWorld(input->mousePosition());
    // Three separate checks, because one frame can carry several phases: a press and release
    // within it give Began first and Ended last. lastTouchPosition is not reset on a press, so
    // pressing at a new place while the button reads as held gives Began and then Moved in the
    // same frame.
    if (input->mouseButtonDown()) HandleTouch(mouse, {m.x, m.y}, TouchPhase::Began);
    if (input->mouseButton()) {
        const Vec3 d = lastTouchPosition - m;
        // Compares the squared distance, so the limit is about 0.00001 world units: a shift of
        // 0.001 squares to 0.000001 and counts as Moved. Stationary leaves lastTouchPosition
        // alone, so tiny shifts add up until they pass the limit. The comparison is in world
        // space, so a moving camera can turn a still mouse into Moved.
        if (glm::dot(d, d) < 9.9999994e-11f) {
            HandleTouch(mouse, {lastTouchPosition.x, lastTouchPosition.y}, TouchPhase::Stationary);
        } else {
            // Stored before dispatching, so a handler that reads lastTouchPosition sees the
            // position it was called with.
            lastTouchPosition = m;
            HandleTouch(mouse, {m.x, m.y}, TouchPhase::Moved);
        }
    }
    if (input->mouseButtonUp()) HandleTouch(mouse, {m.x, m.y}, TouchPhase::Ended);
}

// Pressed means held during this frame, so it goes out with both Moved and Stationary. Began calls
// its slot before its list; the other dispatched phases call their lists first. A finger resting
// still gives touchPressed, touchStationary, then the stationary and pressed slots.
void TouchDispatcher::HandleTouch(int f, Vec2 p, TouchPhase phase) {
    // Slots are copied before the call: a handler may replace its own slot.
    auto call = [f, p](const TouchEventCallback& slot) {
        TouchEventCallback cb = slot;
        cb(f, p);
    };
    switch (phase) {
        case TouchPhase::Began:
            call(touchBeganCallback);
            touchBegan.invoke(f, p);
            // The receiver is looked up after the slot and list have run, so one attached or
            // replaced by those handlers already counts for this event.
            if (TouchHandlerInterface* r = touchHandlerInterface.get()) r->onTouchBegan(f, p);
            break;
        case TouchPhase::Moved:
            touchPressed.invoke(f, p);
            touchMoved.invoke(f, p);
            call(touchMovedCallback);
            call(touchPressedCallback);
            // The attached receiver gets the move but no onTouchPressed, whereas a receiver
            // registered in the global lists gets both.
            if (TouchHandlerInterface* r = touchHandlerInterface.get()) r->onTouchMoved(f, p);
            break;
        case TouchPhase::Stationary:
            touchPressed.invoke(f, p);
            touchStationary.invoke(f, p);
            call(touchStationaryCallback);
            call(touchPressedCallback);
            break;
        case TouchPhase::Ended:
            touchEnded.invoke(f, p);
            call(touchEndedCallback);
            if (TouchHandlerInterface* r = touchHandlerInterface.get()) r->onTouchEnded(f, p);
            break;
        case TouchPhase::Canceled:
            break;  // receivers holding the finger are not told
    }
}

// ---------------------------------------------------------------- TouchHandler

// Dispatchers placed by the scene data never assign themselves, so only the one Init makes is
// `instance`: the per-scene dispatchers on the controllers are neither displaced nor destroyed.
// Init's dispatcher survives scene loads like the global one; if it is ever destroyed, the weak
// `instance` reads empty and the next Init makes a new one.
void TouchHandler::Init() {
    if (instance) return;
    engine::World& w = engine::world();
    engine::GameObject* g = w.createObject("[TouchHandler]");
    instance = g->addComponent<TouchHandler>();
    w.dontDestroyOnLoad(g);
}

// Holds a single receiver, so null detaches it and HandleTouch skips the call. This is separate
// from the global registration a receiver makes in its own start.
void TouchHandler::setTouchHandlerInterface(TouchHandlerInterface* receiver) { touchHandlerInterface = receiver; }

// ---------------------------------------------------------------- TouchHandlerExtended

void TouchHandlerExtended::Init() {
    if (instance) return;
    engine::World& w = engine::world();
    engine::GameObject* g = w.createObject("[TouchHandler]");
    // Set here as well as in awake: during a scene load awake waits for the whole scene, and the
    // caller registers with `instance` right after this call.
    auto* d = g->addComponent<TouchHandlerExtended>();
    // When awake has already run inside addComponent, `instance` is set and the waiting receivers
    // are registered; skipping the block then keeps them from being handled again.
    if (!instance) {
        instance = d;
        w.dontDestroyOnLoad(g);
        touch_detail::registerWaitingReceivers(*d);
    }
}

// Three cases: the first dispatcher becomes `instance`, a later one destroys its object, and one
// that Init has already made `instance` only repeats the request to survive loads.
void TouchHandlerExtended::awake() {
    if (!instance) {
        instance = this;
        touch_detail::registerWaitingReceivers(*this);
    } else if (instance.get() != this) {
        world().destroy(&gameObject());
    }
    world().dontDestroyOnLoad(&gameObject());
}

// Binds through the interface's virtual methods, so the subclass overrides are called. There is no
// check for an earlier registration; the receiver's start guards against that with its own flags,
// and its onDestroy takes the bindings out again.
void TouchHandlerExtended::setTouchHandlerInterface(TouchHandlerInterface* r) {
    if (!r) return;
    touchBegan.add(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchBegan));
    touchStationary.add(TouchEventCallback::bind(r, &TouchHandlerInterface::ontouchStationary));
    touchMoved.add(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchMoved));
    touchEnded.add(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchEnded));
    touchPressed.add(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchPressed));
}

// Builds the same receiver and method pairs again to find the entries to remove, so the five
// bindings must match those in setTouchHandlerInterface. A receiver's onDestroy calls this without
// checking that it ever registered.
void TouchHandlerExtended::removeTouchHandlerInterface(TouchHandlerInterface* r) {
    if (!r) return;
    touchBegan.remove(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchBegan));
    touchStationary.remove(TouchEventCallback::bind(r, &TouchHandlerInterface::ontouchStationary));
    touchMoved.remove(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchMoved));
    touchEnded.remove(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchEnded));
    touchPressed.remove(TouchEventCallback::bind(r, &TouchHandlerInterface::onTouchPressed));
}

// ---------------------------------------------------------------- registry

namespace {
// A template, so both dispatchers expose the same set of properties while each accessor takes the
// concrete registered type.
template <typename T>
void dispatcherFields(engine::TypeBuilder<T>& b) {
    using L = TouchDispatcher::TouchEventList;
    using C = TouchDispatcher::TouchEventCallback;
    // Code callbacks cannot come from scene data; queries see whether a slot is set and how
    // many handlers a list holds.
    auto slot = [&](const char* name, C TouchDispatcher::*m) {
        // The null setter makes the property read-only; the list counts below work the same way.
        b.template property<bool>(name, [m](const T& d) { return (d.*m).valid(); }, nullptr);
    };
    auto list = [&](const char* name, L TouchDispatcher::*m) {
        b.template property<int>(name, [m](const T& d) { return static_cast<int>((d.*m).size()); }, nullptr);
    };
    slot("touchBeganCallback", &TouchDispatcher::touchBeganCallback);
    slot("touchStationaryCallback", &TouchDispatcher::touchStationaryCallback);
    slot("touchMovedCallback", &TouchDispatcher::touchMovedCallback);
    slot("touchEndedCallback", &TouchDispatcher::touchEndedCallback);
    slot("touchPressedCallback", &TouchDispatcher::touchPressedCallback);
    // Writes the single attached receiver directly. On the global dispatcher this differs from the
    // setTouchHandlerInterface operation, which appends to the five lists.
    b.template property<engine::Ref<TouchHandlerInterface>>(
        "touchHandlerInterface", [](const T& d) { return d.touchHandlerInterface; },
        [](T& d, engine::Ref<TouchHandlerInterface> r) { d.touchHandlerInterface = r; });
    list("touchBegan", &TouchDispatcher::touchBegan);
    list("touchStationary", &TouchDispatcher::touchStationary);
    list("touchMoved", &TouchDispatcher::touchMoved);
    list("touchEnded", &TouchDispatcher::touchEnded);
    list("touchPressed", &TouchDispatcher::touchPressed);
    b.template property<engine::Vec3>(
        "lastTouchPosition", [](const T& d) { return d.lastTouchPosition; },
        [](T& d, engine::Vec3 v) { d.lastTouchPosition = v; });
    b.template property<bool>("active", [](const T& d) { return d.isActive(); }, [](T& d, bool v) { d.SetActive(v); });
    b.op("SetActive", 1, [](T& d, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
        d.SetActive(engine::detail::argFromJson<bool>(a, 0, r));
        return nullptr;
    });
    // Init is static, so the object the operation is called on is ignored; T decides which
    // dispatcher is made, and nothing happens if its `instance` is already set.
    b.op("Init", 0, [](T&, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
        T::Init();
        return nullptr;
    });
}
}  // namespace

void registerTouchDispatch(engine::TypeRegistry& r) {
    using engine::Json;
    using Receiver = engine::Ref<TouchHandlerInterface>;
    // actualTouchFingerId and isPointerOverUIObject are protected; they can be named here because
    // the interface declares this function a friend.
    r.add<TouchHandlerInterface>("TouchHandlerInterface")
        .field("actualTouchFingerId", &TouchHandlerInterface::actualTouchFingerId)
        .staticField("fingerIds", &TouchHandlerInterface::fingerIds)
        .op("onTouchBegan", &TouchHandlerInterface::onTouchBegan)
        .op("ontouchStationary", &TouchHandlerInterface::ontouchStationary)
        .op("onTouchMoved", &TouchHandlerInterface::onTouchMoved)
        .op("onTouchEnded", &TouchHandlerInterface::onTouchEnded)
        .op("onTouchPressed", &TouchHandlerInterface::onTouchPressed)
        .op("isPointerOverUIObject", &TouchHandlerInterface::isPointerOverUIObject)
        .op("isRegistered", &TouchHandlerInterface::isRegistered);
    auto basic = r.add<TouchHandler>("TouchHandler");
    basic.field("multitouch", &TouchHandler::multitouch);
    dispatcherFields(basic);
    basic.staticField("instance", &TouchHandler::instance);
    basic.op("setTouchHandlerInterface", 1, [](TouchHandler& d, const std::vector<Json>& a, engine::ReferenceResolver* res) -> Json {
        // An empty reference turns into a null pointer, which detaches the receiver here but is
        // ignored by the two operations of the global dispatcher.
        d.setTouchHandlerInterface(engine::detail::argFromJson<Receiver>(a, 0, res).get());
        return nullptr;
    });
    auto global = r.add<TouchHandlerExtended>("TouchHandlerExtended");
    dispatcherFields(global);
    global.staticField("instance", &TouchHandlerExtended::instance);
    global.op("setTouchHandlerInterface", 1,
              [](TouchHandlerExtended& d, const std::vector<Json>& a, engine::ReferenceResolver* res) -> Json {
                  d.setTouchHandlerInterface(engine::detail::argFromJson<Receiver>(a, 0, res).get());
                  return nullptr;
              });
    global.op("removeTouchHandlerInterface", 1,
              [](TouchHandlerExtended& d, const std::vector<Json>& a, engine::ReferenceResolver* res) -> Json {
                  d.removeTouchHandlerInterface(engine::detail::argFromJson<Receiver>(a, 0, res).get());
                  return nullptr;
              });
}
