/*
 * Forwards a component's requests to the World of its game object: enable changes, sequences and
 * delayed calls. Sequences and delayed calls are filed under instanceId(), which is how stopping
 * and cancelling find this component's own entries. Until gameObject_ is set, most requests do
 * nothing, but transform() and world() need it set.
 */
#include "engine/core/component.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }

void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is already stored, so a change made before awake or on an inactive object is
    // remembered without running any hook now.
    if (!gameObject_ || destroyRequested_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (e) {
        world().activateComponent(*this);
    } else {
        world().deactivateComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyRequested_ && gameObject_ && gameObject_->activeInHierarchy();
}

SequenceHandle Component::startSequence(Sequence seq, std::string name) {
    // Like the engines designers know: a sequence cannot start on an inactive object.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return {};
    return world().sequences().start(std::move(seq), instanceId(), std::move(name));
}

void Component::stopSequence(SequenceHandle& handle) {
    if (handle && gameObject_) world().sequences().stop(handle);
    handle = {};
}

void Component::stopSequence(std::string_view name) {
    if (gameObject_) world().sequences().stopByName(instanceId(), name);
}

void Component::stopAllSequences() {
    if (gameObject_) world().sequences().stopAll(instanceId());
}

bool Component::isSequenceRunning(SequenceHandle handle) const {
    return handle && gameObject_ && gameObject_->world().sequences().isRunning(handle);
}

void Component::invoke(std::string name, float delay, std::function<void()> fn) {
    // A rate of 0 stands for a single call.
    invokeRepeating(std::move(name), delay, 0.f, std::move(fn));
}

void Component::invokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    World& w = world();
    // The due time is absolute: a delay of 1.5 requested at game time 12.0 is stored as 13.5. The
    // Ref is weak, so it does not itself keep the component alive.
    w.addInvoke({instanceId(), Ref<Component>(this), std::move(name), w.time().timeAsDouble() + delay, rate,
                 std::move(fn), 0});
}

void Component::cancelInvoke(std::string_view name) {
    if (gameObject_) world().cancelInvokes(instanceId(), name, false);
}
void Component::cancelInvoke() {
    if (gameObject_) world().cancelInvokes(instanceId(), {}, true);
}
bool Component::isInvoking(std::string_view name) const {
    return gameObject_ && gameObject_->world().hasInvoke(instanceId(), name);
}

}  // namespace engine
