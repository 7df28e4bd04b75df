#pragma once
// Tweens: a value of a target (a transform, a colour, a volume, any float) eased from where it
// is to where it should go. Built with the free functions in engine::tween and configured by
// chaining on the handle they return:
//
//     tween::moveX(transform, 3.f, 0.5f).setEase(Ease::OutBack).setDelay(0.2f).onComplete(fn);
//
// The handle is weak: once the tween is killed (or completed and auto-killed) every call on it
// does nothing and the queries answer as for no tween. Tweens advance at step 6 of the frame,
// keep running while their target's object is inactive, and end quietly, without callbacks,
// once their target (or their link) is destroyed. See docs/tweens.md.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/base/math.hpp"
#include "engine/core/event_list.hpp"
#include "engine/tween/easing.hpp"

namespace engine {

class Object;
class Transform;

enum class LoopType {
    Restart,      ///< every loop runs from start to end
    Yoyo,         ///< odd loops run back from end to start
    Incremental,  ///< every loop goes on from where the previous one ended
};

enum class RotateMode {
    Fast,           ///< each angle takes the shorter way (never more than 180 degrees)
    FastBeyond360,  ///< each angle turns by the whole difference (720 makes two turns)
    WorldAxisAdd,   ///< the value is added as a turn about the world (parent, for localRotate) axes
    LocalAxisAdd,   ///< the value is added as a turn about the object's own axes
};

/// A tween's name for lookups: a string, an integer, or none.
class TweenId {
public:
    TweenId() = default;
    TweenId(std::string s) : v_(std::move(s)) {}
    TweenId(const char* s) : v_(std::string(s ? s : "")) {}
    TweenId(int i) : v_(static_cast<long long>(i)) {}
    TweenId(long long i) : v_(i) {}
    /// True when no id was given.
    [[nodiscard]] bool empty() const { return std::holds_alternative<std::monostate>(v_); }
    /// The id as text ("" for none).
    [[nodiscard]] std::string text() const;
    friend bool operator==(const TweenId& a, const TweenId& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, std::string, long long> v_;
};

namespace detail {
class TweenPool;
}

/// A weak handle to a tween; every method is safe after the tween has ended.
class Tween {
public:
    Tween() = default;
    Tween(std::weak_ptr<detail::TweenPool> pool, std::uint32_t entry, std::uint32_t generation)
        : pool_(std::move(pool)), entry_(entry), generation_(generation) {}

    // ---- configuration (chainable)
    /// The easing curve (default OutQuad).
    Tween& setEase(Ease ease);
    /// The easing curve with its overshoot, elastic swing or number of flashes.
    Tween& setEase(Ease ease, const EaseShape& shape);
    /// Game seconds to wait before the first loop (real seconds for real-time tweens).
    Tween& setDelay(float seconds);
    /// How many loops to play (-1 forever; 0 and 1 both mean once) and how they follow each other.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& setId(TweenId id);
    /// Whether the tween is killed when it completes (default true); a kept one can be restarted.
    Tween& setAutoKill(bool autoKill);
    /// The end value counts from the start value (end = start + value).
    Tween& setRelative(bool relative = true);
    /// Run on real (unscaled) time, untouched by the time scale.
    Tween& setRealTime(bool realTime = true);
    /// Round every value written to whole numbers.
    Tween& setSnapping(bool snapping = true);
    /// Ends the tween quietly once `owner` is destroyed (as for its target).
    Tween& setLink(Object* owner);
    /// Start from the end value and go to the current one; the target jumps there now.
    Tween& from(bool relative = false);
    /// Start from `value` instead of the current value; the target jumps there now.
    Tween& from(float value);
    Tween& from(Vec3 value);
    Tween& from(Color value);

    // ---- callbacks (a free function, an owned Callback, or a function that does nothing once
    // `owner` is destroyed)
    /// When the tween first starts, after its delay.
    Tween& onStart(std::function<void()> fn);
    Tween& onStart(Callback<> cb);
    Tween& onStart(Object* owner, std::function<void()> fn);
    /// Every frame the tween moves its target.
    Tween& onUpdate(std::function<void()> fn);
    Tween& onUpdate(Callback<> cb);
    Tween& onUpdate(Object* owner, std::function<void()> fn);
    /// At the end of every loop, the last one included.
    Tween& onStepComplete(std::function<void()> fn);
    Tween& onStepComplete(Callback<> cb);
    Tween& onStepComplete(Object* owner, std::function<void()> fn);
    /// When the last loop ends (never for infinite loops) or complete() is called.
    Tween& onComplete(std::function<void()> fn);
    Tween& onComplete(Callback<> cb);
    Tween& onComplete(Object* owner, std::function<void()> fn);
    /// When the tween is killed (by kill or auto-kill; not when its target is destroyed).
    Tween& onKill(std::function<void()> fn);
    Tween& onKill(Callback<> cb);
    Tween& onKill(Object* owner, std::function<void()> fn);

    // ---- control
    void pause();
    void play();
    /// Back to the start value and playing, waiting the delay again unless told not to.
    void restart(bool includeDelay = true);
    /// Jumps to the end of the last loop and completes (no effect on infinite loops).
    void complete();
    /// Ends the tween now, optionally completing it first.
    void kill(bool complete = false);

    // ---- queries
    /// The tween exists and has not been killed.
    [[nodiscard]] bool active() const;
    explicit operator bool() const { return active(); }
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isComplete() const;
    /// Seconds played in the current loop (the delay not counted).
    [[nodiscard]] float elapsed() const;
    [[nodiscard]] float duration() const;
    [[nodiscard]] float delay() const;
    [[nodiscard]] int loops() const;
    [[nodiscard]] int completedLoops() const;
    [[nodiscard]] TweenId id() const;

private:
    struct Live;
    [[nodiscard]] Live live() const;
    std::weak_ptr<detail::TweenPool> pool_;
    std::uint32_t entry_ = 0;
    std::uint32_t generation_ = 0;
};

namespace tween {

/// Makes sure the tween service of the current world exists (tweens make it too).
void init();

// ---- transforms; the target is the transform
/// World position.
Tween move(Transform& t, Vec3 end, float duration);
Tween moveX(Transform& t, float end, float duration);
Tween moveY(Transform& t, float end, float duration);
Tween moveZ(Transform& t, float end, float duration);
/// Local position (in the parent's space).
Tween localMove(Transform& t, Vec3 end, float duration);
Tween localMoveX(Transform& t, float end, float duration);
Tween localMoveY(Transform& t, float end, float duration);
Tween localMoveZ(Transform& t, float end, float duration);
/// Local scale, the same on every axis.
Tween scale(Transform& t, float end, float duration);
Tween scale(Transform& t, Vec3 end, float duration);
Tween scaleX(Transform& t, float end, float duration);
Tween scaleY(Transform& t, float end, float duration);
Tween scaleZ(Transform& t, float end, float duration);
/// World rotation in Euler degrees.
Tween rotate(Transform& t, Vec3 end, float duration, RotateMode mode = RotateMode::Fast);
/// Local rotation in Euler degrees.
Tween localRotate(Transform& t, Vec3 end, float duration, RotateMode mode = RotateMode::Fast);
/// Hops to a world position: `numJumps` arcs of height `power` over the straight line.
Tween jump(Transform& t, Vec3 end, float power, int numJumps, float duration, bool snapping = false);
/// The same in the parent's space.
Tween localJump(Transform& t, Vec3 end, float power, int numJumps, float duration, bool snapping = false);

// ---- any value through a getter and a setter, bound to `target` for its lifetime and for
// kill(target) (target may be null: then only killing ends it)
Tween to(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween to(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween to(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
/// A colour, all four channels.
Tween color(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
/// Only the alpha of a colour; the other channels are read fresh each step and kept.
Tween fade(Object* target, std::function<Color()> get, std::function<void(Color)> set, float endAlpha,
           float duration);
/// A float from `start` to `end` handed to `onValue` every step (no target unless given).
Tween value(float start, float end, float duration, std::function<void(float)> onValue, Object* target = nullptr);
/// Calls `fn` after `delay` seconds; with an owner it does nothing once the owner is gone.
Tween delayedCall(float delay, std::function<void()> fn, Object* owner = nullptr);

// ---- by target or id; each returns how many tweens it touched
/// Kills the tweens of `target`; for a game object also those of its components (its transform).
int kill(Object* target, bool complete = false);
int killById(const TweenId& id, bool complete = false);
int killAll(bool complete = false);
int complete(Object* target);
int completeById(const TweenId& id);
int pause(Object* target);
int pauseById(const TweenId& id);
int play(Object* target);
int playById(const TweenId& id);
int restart(Object* target, bool includeDelay = true);
int restartById(const TweenId& id, bool includeDelay = true);
/// Whether `target` has a live tween (playing only, unless paused ones count too).
bool isTweening(Object* target, bool includePaused = false);
/// Live tweens of the current world.
int activeCount();

}  // namespace tween
}  // namespace engine
