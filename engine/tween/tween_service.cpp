/*
 * Forwards new tweens and the frame's times to the one TweenPool of a world, which does the actual
 * stepping.
 */
#include "engine/tween/tween_service.hpp"

#include "engine/tween/tween_core.hpp"

namespace engine {

TweenService::TweenService(World& world) : world_(world), pool_(std::make_shared<detail::TweenPool>()) {}
TweenService::~TweenService() = default;

TweenService& TweenService::of(World& world) {
    if (auto* s = world.service<TweenService>()) return *s;
    return *world.setService<TweenService>(std::make_shared<TweenService>(world));
}

// The pool fills in the slot and its generation; together they form the handle, so it stops
// matching once the slot's generation moves on.
Tween TweenService::add(detail::TweenState state, detail::TweenExtra extra) {
    std::uint32_t entry = 0, generation = 0;
    pool_->add(std::move(state), std::move(extra), entry, generation);
    return {pool_, entry, generation};
}

void TweenService::tweenPhase() {
    const Time& t = world_.time();
    step(t.deltaTime(), t.unscaledDeltaTime());
}

void TweenService::step(float dt, float realDt) { pool_->step(dt, realDt); }

int TweenService::activeCount() const { return pool_->activeCount(); }

}  // namespace engine
