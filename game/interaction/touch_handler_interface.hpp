#pragma once
// The receiver of the global touch dispatcher: a component with five touch operations that
// registers itself with TouchHandlerExtended when it first runs and unregisters when destroyed.
// Becoming inactive changes nothing: an inactive receiver stays registered and hears every event.
#include <vector>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"

namespace engine {
class TypeRegistry;
}
class TouchHandlerInterface;

/// What a receiver registers with. The global dispatcher (TouchHandlerExtended) is the one hub;
/// receivers see only this, so their files do not depend on the dispatcher's.
class TouchReceiverHub {
public:
    virtual void setTouchHandlerInterface(TouchHandlerInterface* receiver) = 0;
    virtual void removeTouchHandlerInterface(TouchHandlerInterface* receiver) = 0;

    /// The global hub now, or null. The dispatcher's file installs the lookup.
    static TouchReceiverHub* global() { return lookup_ ? lookup_() : nullptr; }
    static void setGlobalLookup(TouchReceiverHub* (*lookup)()) { lookup_ = lookup; }

protected:
    ~TouchReceiverHub() = default;

private:
    static inline TouchReceiverHub* (*lookup_)() = nullptr;
};

class TouchHandlerInterface : public engine::Behaviour {
public:
    TouchHandlerInterface() = default;
    TouchHandlerInterface(const TouchHandlerInterface& o);

    virtual void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) = 0;
    virtual void ontouchStationary(int touchFingerId, engine::Vec2 touchPosition) = 0;
    virtual void onTouchMoved(int touchFingerId, engine::Vec2 touchPosition) = 0;
    virtual void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) = 0;
    virtual void onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) = 0;

    /// First run: registers with the global dispatcher. Subclasses that override it call it first.
    void start() override;
    /// Unregisters, then empties the shared fingerIds (every held finger of every receiver).
    void onDestroy() override;

    /// Whether this receiver is in the global dispatcher's lists (through its first run).
    [[nodiscard]] bool isRegistered() const { return registered_; }
    /// It first ran while there was no global dispatcher and joins the next one made.
    [[nodiscard]] bool isWaitingForDispatcher() const { return waitingForDispatcher_; }
    /// The registration of the first run (used once, by start or by the dispatcher's arrival).
    void registerWith(TouchReceiverHub& dispatcher);

    /// Finger ids that hold a touchable object now; one list shared by every receiver.
    static std::vector<int> fingerIds;

protected:
    /// True when the pointer (mouse, or the first touch) is over any UI element.
    bool isPointerOverUIObject();

    /// The finger that holds this receiver now, -1 when none.
    int actualTouchFingerId = -1;

private:
    friend class TouchHandlerExtended;  // reads and resets the registration flags
    friend void registerTouchDispatch(engine::TypeRegistry&);
    bool registered_ = false;
    bool waitingForDispatcher_ = false;
};

namespace touch_detail {
/// Called once when a global dispatcher appears: each receiver that ran before it is registered
/// then, exactly once, as if it had found the dispatcher at its first run.
void registerWaitingReceivers(TouchReceiverHub& dispatcher);
}  // namespace touch_detail
