#pragma once
// Owns the live tweens of a world and steps them at step 6 of the frame (game time, or real
// time for those that ask). Tweens made or killed inside a step, callbacks included, are safe:
// new ones join after the step, killed ones are dropped after it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

namespace detail {
class TweenCore;
}

class TweenService : public Service {
public:
    explicit TweenService(World& world) : world_(world) {}

    /// The world's tween service, made on first use.
    static TweenService& of(World& world);

    /// Takes a new tween; it moves from the next step (this frame's, if step 6 is still ahead).
    Tween add(std::shared_ptr<detail::TweenCore> core);

    /// Steps every tween by this frame's game or real time.
    void tweenPhase() override;
    /// Steps every tween by `dt` game seconds and `realDt` real seconds (tests, benchmarks).
    void step(float dt, float realDt);

    /// Calls `fn` on every live tween (those added during a step included).
    void forEach(const std::function<void(detail::TweenCore&)>& fn);
    /// Live (not killed) tweens.
    [[nodiscard]] int activeCount() const;

private:
    void compact();

    World& world_;
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    std::vector<std::shared_ptr<detail::TweenCore>> added_;
    bool stepping_ = false;
};

}  // namespace engine
