#include "engine/tween/tween_core.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine::detail {
namespace {
// Frame times add up in float steps; a loop that is this close to its end counts as ended.
constexpr double kEndSlack = 1e-6;
// Below this a tween counts as instant (and an infinite one plays one loop a step).
constexpr float kInstant = 1e-6f;
}  // namespace

TweenCore::TweenCore(Object* target, float d) : duration(d) {
    if (!target) return;
    target_.assign(target);
    hasTarget_ = true;
    targetId_ = target->instanceId();
    targetObjectId_ = targetId_;
    if (auto* c = dynamic_cast<Component*>(target); c && c->gameObjectPtr())
        targetObjectId_ = c->gameObjectPtr()->instanceId();
}

bool TweenCore::lost() const {
    return (hasTarget_ && !target_.object()) || (hasLink_ && !link_.object());
}

bool TweenCore::belongsTo(std::uint64_t objectId, bool asGameObject) const {
    if (!hasTarget_) return false;
    return (asGameObject ? targetObjectId_ : targetId_) == objectId;
}

void TweenCore::setLink(Object* owner) {
    link_.assign(owner);
    hasLink_ = owner != nullptr;
}

void TweenCore::ensureStarted() {
    if (started) return;
    startup();
    started = true;
}

void TweenCore::applyLoop(double t, int loop) {
    const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
    const float lt = static_cast<float>(backward ? 1.0 - t : t);
    float e = evaluateEase(ease, lt, shape);
    if (lt <= 0.f || lt >= 1.f) {
        // The curves end on 0 or 1 up to rounding; land exactly on the stored values.
        if (std::abs(e - 1.f) < 1e-4f) e = 1.f;
        if (std::abs(e) < 1e-4f) e = 0.f;
    }
    const Exact exact = e == 1.f ? Exact::End : (e == 0.f ? Exact::Start : Exact::None);
    apply(e, loopType == LoopType::Incremental ? loop : 0, exact);
}

void TweenCore::advance(double dt) {
    if (killed || completed || !playing) return;
    const unsigned v = version_;
    auto interrupted = [&] { return killed || !playing || version_ != v; };

    if (delayElapsed < delay) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        dt = delayElapsed - delay;
        delayElapsed = delay;
    }
    if (!started) {
        ensureStarted();
        onStart();
        if (interrupted()) return;
    }

    if (duration <= kInstant) {
        applyLoop(1.0, completedLoops);
        ++completedLoops;
        const bool last = !infinite();
        if (last) completed = true;
        onUpdate();
        if (interrupted()) return;
        onStepComplete();
        if (interrupted() || !last) return;
        onComplete();
        if (!interrupted() && autoKill) kill(false);
        return;
    }

    elapsed += dt;
    while (elapsed + kEndSlack >= duration) {
        applyLoop(1.0, completedLoops);
        elapsed = std::max(0.0, elapsed - duration);
        ++completedLoops;
        const bool last = !infinite() && completedLoops >= loopCount();
        if (last) {
            completed = true;
            elapsed = duration;
        }
        onUpdate();
        if (interrupted()) return;
        onStepComplete();
        if (interrupted()) return;
        if (last) {
            onComplete();
            if (!interrupted() && autoKill) kill(false);
            return;
        }
    }
    applyLoop(elapsed / duration, completedLoops);
    onUpdate();
}

void TweenCore::complete() {
    if (killed || completed) return;
    if (lost()) {
        kill(false, true);
        return;
    }
    if (infinite()) return;
    ensureStarted();
    ++version_;
    applyLoop(1.0, loopCount() - 1);
    completedLoops = loopCount();
    completed = true;
    elapsed = duration;
    delayElapsed = delay;
    onComplete();
    if (!killed && autoKill) kill(false);
}

void TweenCore::kill(bool completeFirst, bool quiet) {
    if (killed) return;
    if (completeFirst && !quiet) complete();
    if (killed) return;
    killed = true;
    playing = false;
    ++version_;
    if (!quiet && !lost()) onKill();
}

void TweenCore::restart(bool includeDelay) {
    if (killed) return;
    if (lost()) {
        kill(false, true);
        return;
    }
    ++version_;
    if (started) applyLoop(0.0, 0);
    elapsed = 0;
    completedLoops = 0;
    completed = false;
    playing = true;
    delayElapsed = includeDelay ? 0.0 : static_cast<double>(delay);
}

}  // namespace engine::detail
