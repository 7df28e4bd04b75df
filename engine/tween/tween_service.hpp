#pragma once
// Owns the live tweens of a world and steps them at step 6 of the frame (game time, or real
// time for those that ask). Tweens made or killed inside a step, callbacks included, are safe:
// new ones join after the step, killed ones are dropped after it.
#include <memory>

#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"

namespace engine {

namespace detail {
class TweenPool;
struct TweenState;
struct TweenExtra;
}  // namespace detail

class TweenService : public Service {
public:
    explicit TweenService(World& world);
    ~TweenService() override;

    /// The world's tween service, made on first use.
    static TweenService& of(World& world);

    /// Takes a new tween; it moves from the next step (this frame's, if step 6 is still ahead).
    Tween add(detail::TweenState state, detail::TweenExtra extra);

    /// Steps every tween by this frame's game or real time.
    void tweenPhase() override;
    /// Steps every tween by `dt` game seconds and `realDt` real seconds (tests, benchmarks).
    void step(float dt, float realDt);

    /// The running tweens.
    [[nodiscard]] detail::TweenPool& pool() { return *pool_; }
    /// Live (not killed) tweens.
    [[nodiscard]] int activeCount() const;

private:
    World& world_;
    // Shared with the handles, which only hold it weakly.
    std::shared_ptr<detail::TweenPool> pool_;
};

}  // namespace engine
