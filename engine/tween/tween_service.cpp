#include "engine/tween/tween_service.hpp"

#include <algorithm>

#include "engine/tween/tween_core.hpp"

namespace engine {

TweenService& TweenService::of(World& world) {
    if (auto* s = world.service<TweenService>()) return *s;
    return *world.setService<TweenService>(std::make_shared<TweenService>(world));
}

Tween TweenService::add(std::shared_ptr<detail::TweenCore> core) {
    Tween handle(core);
    if (stepping_) {
        added_.push_back(std::move(core));
    } else {
        tweens_.push_back(std::move(core));
    }
    return handle;
}

void TweenService::tweenPhase() {
    const Time& t = world_.time();
    step(t.deltaTime(), t.unscaledDeltaTime());
}

void TweenService::step(float dt, float realDt) {
    stepping_ = true;
    // Index loop: callbacks may add tweens (they wait in added_) but never reorder tweens_.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        detail::TweenCore& c = *tweens_[i];
        if (c.killed) continue;
        if (c.lost()) {
            c.kill(false, true);
            continue;
        }
        c.advance(c.realTime ? realDt : dt);
    }
    stepping_ = false;
    compact();
}

void TweenService::compact() {
    std::erase_if(tweens_, [](const auto& c) { return c->killed; });
    if (!added_.empty()) {
        for (auto& c : added_)
            if (!c->killed) tweens_.push_back(std::move(c));
        added_.clear();
    }
}

void TweenService::forEach(const std::function<void(detail::TweenCore&)>& fn) {
    // Snapshot: fn may kill or add tweens.
    std::vector<std::shared_ptr<detail::TweenCore>> all = tweens_;
    all.insert(all.end(), added_.begin(), added_.end());
    for (auto& c : all)
        if (!c->killed) fn(*c);
    if (!stepping_) compact();
}

int TweenService::activeCount() const {
    int n = 0;
    for (const auto& c : tweens_) n += c->killed ? 0 : 1;
    for (const auto& c : added_) n += c->killed ? 0 : 1;
    return n;
}

}  // namespace engine
