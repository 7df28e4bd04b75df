#include "game/interaction/touch_handler_interface.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"
#include "game/interaction/ui_pointer.hpp"

std::vector<int> TouchHandlerInterface::fingerIds;

namespace {
// Receivers that first ran while there was no global dispatcher, in the order they ran.
std::vector<engine::Ref<TouchHandlerInterface>>& waiting() {
    static std::vector<engine::Ref<TouchHandlerInterface>> list;
    return list;
}
}  // namespace

namespace touch_detail {
void registerWaitingReceivers(TouchReceiverHub& dispatcher) {
    auto list = std::move(waiting());
    waiting().clear();
    for (auto& ref : list) {
        TouchHandlerInterface* r = ref.get();
        if (!r || !r->isWaitingForDispatcher()) continue;
        r->registerWith(dispatcher);
    }
}
}  // namespace touch_detail

TouchHandlerInterface::TouchHandlerInterface(const TouchHandlerInterface& o)
    : Behaviour(o), actualTouchFingerId(o.actualTouchFingerId) {}

void TouchHandlerInterface::registerWith(TouchReceiverHub& dispatcher) {
    dispatcher.setTouchHandlerInterface(this);
    registered_ = true;
    waitingForDispatcher_ = false;
}

void TouchHandlerInterface::start() {
    if (registered_ || waitingForDispatcher_) return;  // a subclass called it twice
    if (TouchReceiverHub* d = TouchReceiverHub::global()) {
        registerWith(*d);
        return;
    }
    // The game always makes the dispatcher first; should it not, this receiver joins the one
    // that comes, once, instead of missing every touch.
    engine::log::warning("TouchHandlerInterface: no global touch dispatcher yet; \"", gameObject().name(),
                         "\" registers when one is made");
    waitingForDispatcher_ = true;
    waiting().emplace_back(this);
}

void TouchHandlerInterface::onDestroy() {
    if (TouchReceiverHub* d = TouchReceiverHub::global()) d->removeTouchHandlerInterface(this);
    if (waitingForDispatcher_) {
        std::erase_if(waiting(), [this](const auto& r) { return r.get() == this || !r; });
        waitingForDispatcher_ = false;
    }
    registered_ = false;
    fingerIds.clear();
}

bool TouchHandlerInterface::isPointerOverUIObject() { return pointerOverUI(world()); }
