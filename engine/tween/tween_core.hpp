#pragma once
// The state of one tween and its stepping rules; the kinds of tween derive from it
// (tween_kinds.cpp). Only the tween floor includes this header.
#include <variant>

#include "engine/core/ref.hpp"
#include "engine/tween/tween.hpp"

namespace engine::detail {

/// Which end of a loop a value is written at, so ends land exactly on start or end.
enum class Exact { None, Start, End };

using TweenValue = std::variant<float, Vec3, Color>;

class TweenCore {
public:
    /// `target` may be null (a tween only killing ends).
    TweenCore(Object* target, float duration);
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // configuration
    float duration;
    Ease ease = kDefaultEase;
    EaseShape shape;
    float delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    bool relative = false;
    bool realTime = false;
    bool snapping = false;
    TweenId id;
    Callback<> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // state
    bool playing = true;
    bool started = false;   ///< start values are taken (after the delay)
    bool completed = false;
    bool killed = false;
    double delayElapsed = 0;
    double elapsed = 0;     ///< within the current loop
    int completedLoops = 0;

    /// The target or the link has been destroyed.
    [[nodiscard]] bool lost() const;
    /// Whether kill(o) / pause(o) ... reach this tween.
    [[nodiscard]] bool belongsTo(std::uint64_t objectId, bool asGameObject) const;
    void setLink(Object* owner);

    /// One step of `dt` seconds (game or real, as the tween asks).
    void advance(double dt);
    void complete();
    /// Kills the tween; `quiet` skips onKill (the target is gone).
    void kill(bool completeFirst, bool quiet = false);
    void restart(bool includeDelay);

    /// Takes the start value now instead of at the start (from()); false if the kind has none.
    virtual bool fromCurrent(bool /*relative*/) { return false; }
    /// Starts from `v`; false when the kind takes another type of value.
    virtual bool fromValue(const TweenValue&) { return false; }

protected:
    /// Reads the start values (once, when the delay is over, unless from() took them).
    virtual void startup() {}
    /// Writes the value for eased progress `e` of loop offset `offset` (Incremental loops).
    virtual void apply(float /*e*/, int /*offset*/, Exact /*exact*/) {}

private:
    void ensureStarted();
    /// Writes the value at linear time `t` (0..1) of loop number `loop`.
    void applyLoop(double t, int loop);
    [[nodiscard]] bool infinite() const { return loops < 0; }
    [[nodiscard]] int loopCount() const { return loops < 1 ? 1 : loops; }
    /// Bumped by restart / complete / kill, so a step can tell that a callback changed things.
    unsigned version_ = 0;
    Ref<Object> target_;
    Ref<Object> link_;
    std::uint64_t targetId_ = 0;
    std::uint64_t targetObjectId_ = 0;
    bool hasTarget_ = false;
    bool hasLink_ = false;
};

}  // namespace engine::detail
