#pragma once
// The running tweens of a world, laid out for the step: one flat record per tween with
// everything a step reads (times, flags, values, the target), kept in order of creation in a
// contiguous array, and a side record with what only set-up, callbacks and lookups need (ids,
// callbacks, getters and setters). Handles name a tween by a slot of the handle table and its
// generation, so a killed tween's handle goes quiet without any per-tween heap node. Only the
// tween floor includes this header.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"

namespace engine::detail {

/// Which end of a loop a value is written at, so ends land exactly on start or end.
enum class Exact { None, Start, End };

using TweenValue = std::variant<float, Vec3, Color>;

enum class TweenKind : std::uint8_t {
    Empty,     ///< only time and callbacks (delayed calls)
    Vector,    ///< a transform property, all three axes
    Axis,      ///< a transform property, one axis
    Jump,      ///< hops along a straight line
    Rotation,  ///< Euler degrees with the rotate modes
    Float,     ///< a float through a getter and a setter
    Vector3,   ///< a Vec3 through a getter and a setter
    Colour,    ///< a colour through a getter and a setter
    Alpha,     ///< the alpha of a colour; the other channels are kept
    Virtual,   ///< a float from a fixed start handed to a function
};

enum class TransformProperty : std::uint8_t { Position, LocalPosition, LocalScale };

using Values = std::array<float, 4>;

/// Callback bits of TweenState::callbacks, so a step only looks at callbacks that were set.
enum CallbackBit : std::uint8_t { kOnStart = 1, kOnUpdate = 2, kOnStepComplete = 4, kOnComplete = 8, kOnKill = 16 };

struct TweenExtra;

/// What a step reads and writes, the fields of a running step first; two cache lines.
struct alignas(64) TweenState {
    TweenKind kind = TweenKind::Empty;
    LoopType loopType = LoopType::Restart;
    TransformProperty property = TransformProperty::Position;
    std::uint8_t axis = 0;
    std::uint8_t callbacks = 0;
    bool playing = true;
    bool started = false;  ///< start values are taken (after the delay)
    bool completed = false;
    bool killed = false;
    bool hasTarget = false;
    bool hasLink = false;
    bool realTime = false;
    bool snapping = false;
    bool autoKill = true;
    bool relative = false;
    bool local = false;  ///< jumps and rotations in the parent's space
    Ease ease = kDefaultEase;
    float duration = 0;
    double elapsed = 0;  ///< within the current loop
    double delayElapsed = 0;
    float delay = 0;
    int completedLoops = 0;
    Values start{}, change{};
    Transform* transform = nullptr;  ///< the target of transform kinds
    TweenExtra* extra = nullptr;  ///< its side record (moves only when killed tweens are dropped)
    Ref<Object> target;
};

/// What only set-up, loop ends, callbacks and lookups need.
struct TweenExtra {
    Values end{};
    EaseShape shape;
    int loops = 1;
    /// Bumped by restart / complete / kill, so a step can tell that a callback changed things.
    unsigned version = 0;
    std::uint32_t entry = 0;  ///< its slot in the handle table
    // kind data; the setter first, a step reads it
    std::function<void(float)> setFloat;
    std::function<float()> getFloat;
    std::function<Vec3()> getVec3;
    std::function<void(Vec3)> setVec3;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    float virtualStart = 0;
    float power = 0;  ///< jump height
    int jumps = 1;
    RotateMode mode = RotateMode::Fast;
    Quat startQ{1, 0, 0, 0};
    TweenId id;
    Callback<> onStart, onUpdate, onStepComplete, onComplete, onKill;
    Ref<Object> link;
    std::uint64_t targetId = 0;
    std::uint64_t targetObjectId = 0;
    Values endArg{}, swappedEnd{};
    bool hasStart = false;
    bool swapped = false;

    [[nodiscard]] bool infinite() const { return loops < 0; }
    [[nodiscard]] int loopCount() const { return loops < 1 ? 1 : loops; }
};

class TweenPool {
public:
    /// Takes a new tween (it is stepped from the next step that starts after this).
    void add(TweenState state, TweenExtra extra, std::uint32_t& entry, std::uint32_t& generation);
    /// The index of the live tween a handle names, or -1.
    [[nodiscard]] int find(std::uint32_t entry, std::uint32_t generation) const;

    /// One step: every tween by `dt` game seconds or `realDt` real ones.
    void step(double dt, double realDt);
    /// Calls `fn(index)` on every live tween (those made meanwhile are not visited).
    void forEach(const std::function<void(std::uint32_t)>& fn);
    [[nodiscard]] int activeCount() const;

    [[nodiscard]] TweenState& state(std::uint32_t i) { return states_[i]; }
    [[nodiscard]] TweenExtra& extra(std::uint32_t i) { return *states_[i].extra; }

    /// The target or the link has been destroyed.
    [[nodiscard]] bool lost(std::uint32_t i) const {
        const TweenState& s = states_[i];
        return (s.hasTarget && !s.target.object()) || (s.hasLink && !s.extra->link.object());
    }
    /// Whether kill(o) / pause(o) ... reach this tween.
    [[nodiscard]] bool belongsTo(std::uint32_t i, std::uint64_t objectId, bool asGameObject) const;
    void setCallback(std::uint32_t i, CallbackBit bit, Callback<> cb);

    void complete(std::uint32_t i);
    /// Kills the tween; `quiet` skips onKill (the target is gone).
    void kill(std::uint32_t i, bool completeFirst, bool quiet = false);
    void restart(std::uint32_t i, bool includeDelay);
    /// Takes the start value now instead of at the start (from()); false if the kind has none.
    bool fromCurrent(std::uint32_t i, bool relative);
    /// Starts from `v`; false when the kind takes another type of value.
    bool fromValue(std::uint32_t i, const TweenValue& v);

    /// Holds off compaction while calls that may run callbacks are under way.
    struct Busy {
        explicit Busy(TweenPool& p) : pool(p) { ++pool.busy_; }
        ~Busy() {
            if (--pool.busy_ == 0) pool.compact();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        TweenPool& pool;
    };

private:
    struct Entry {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };
    void advance(std::uint32_t i, double dt);
    [[gnu::always_inline]] inline void runningStep(std::uint32_t i);
    void call(std::uint32_t i, CallbackBit bit);
    void ensureStarted(std::uint32_t i);
    void startup(std::uint32_t i);
    void settle(std::uint32_t i);
    void presetStart(std::uint32_t i, const Values& v);
    void applyLoop(std::uint32_t i, double t, int loop);
    void apply(std::uint32_t i, float e, int offset, Exact exact);
    void applyRotation(std::uint32_t i, float e, int offset, Exact exact);
    [[nodiscard]] Values read(std::uint32_t i);
    void write(std::uint32_t i, const Values& v);
    void writeEuler(std::uint32_t i, Vec3 e);
    void compact();

    std::vector<TweenState> states_;
    // A deque: callbacks run from these records while new tweens are appended.
    std::deque<TweenExtra> extras_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    int busy_ = 0;
    bool dirty_ = false;  ///< killed tweens wait to be dropped
};

}  // namespace engine::detail
