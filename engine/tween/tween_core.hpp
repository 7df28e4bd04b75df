#pragma once
// The running tweens of a world, laid out for the step: one cache line per tween with only what
// a running step reads and writes (times, values, the target, flags), kept in order of creation
// in a contiguous array; beside it, at the same index, the float setters (a step calls them)
// and a side record with what only set-up, delays, callbacks and lookups need. Handles name a
// tween by a slot of the handle table and its generation, so a killed tween's handle goes quiet
// without any per-tween heap node. Only the tween floor includes this header.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <functional>
#include <variant>
#include <vector>

#include "engine/base/large_block.hpp"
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

/// An enum kept in one byte, read and written as the enum.
template <typename E>
class Byte {
public:
    constexpr Byte(E e = E{}) : v_(static_cast<std::uint8_t>(e)) {}
    constexpr operator E() const { return static_cast<E>(v_); }

private:
    std::uint8_t v_;
};

/// What a step reads and writes, and nothing more: one cache line. The rest is in TweenExtra,
/// at the same index.
struct alignas(64) TweenState {
    double elapsed = 0;  ///< within the current loop
    float duration = 0;
    int completedLoops = 0;
    Values start{}, change{};
    Transform* transform = nullptr;  ///< the target of transform kinds
    TweenKind kind = TweenKind::Empty;
    TransformProperty property = TransformProperty::Position;
    std::uint8_t axis = 0;
    std::uint8_t callbacks = 0;
    Byte<LoopType> loopType = LoopType::Restart;
    Byte<Ease> ease = kDefaultEase;
    bool playing : 1 = true;
    bool started : 1 = false;  ///< start values are taken (after the delay)
    bool completed : 1 = false;
    bool killed : 1 = false;
    bool waiting : 1 = false;  ///< the delay has not run out
    bool hasTarget : 1 = false;
    bool hasLink : 1 = false;
    bool realTime : 1 = false;
    bool snapping : 1 = false;
    bool autoKill : 1 = true;
    bool relative : 1 = false;
    bool local : 1 = false;  ///< jumps and rotations in the parent's space
};
static_assert(sizeof(TweenState) == 64);

/// What only set-up, delays, loop ends, callbacks and lookups need.
struct TweenExtra {
    Values end{};
    EaseShape shape;
    int loops = 1;
    float delay = 0;
    double delayElapsed = 0;
    /// Bumped by restart / complete / kill, so a step can tell that a callback changed things.
    unsigned version = 0;
    std::uint32_t entry = 0;  ///< its slot in the handle table
    Ref<Object> target;
    // kind data; the float setter only comes in here, the pool keeps it beside the step records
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

/// A growable array in blocks that never move: elements stay put while it grows (callbacks run
/// from them while new tweens are appended). Each block is twice the one before, so neighbours
/// share memory and a long walk over it streams through a few blocks; those of 2 MB or more lie
/// on 2 MB pages. Elements exist only up to size().
template <typename T, std::size_t N>
class Blocks {
public:
    Blocks() = default;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks() {
        shrink(0);
        LargePageAllocator<T> alloc;
        for (std::size_t k = 0; k < blocks_.size(); ++k) alloc.deallocate(blocks_[k], N << k);
    }

    [[nodiscard]] std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return *at(i); }
    const T& operator[](std::size_t i) const { return *const_cast<Blocks*>(this)->at(i); }
    void push_back(T v) {
        const std::size_t k = blockOf(size_);
        if (k == blocks_.size()) {
            blocks_.reserve(k + 1);
            blocks_.push_back(LargePageAllocator<T>().allocate(N << k));
        }
        ::new (static_cast<void*>(at(size_))) T(std::move(v));
        ++size_;
    }
    /// Shrinks to n; the dropped ones are destroyed, so that they let go of what they hold.
    void shrink(std::size_t n) {
        for (std::size_t i = n; i < size_; ++i) at(i)->~T();
        if (n < size_) size_ = n;
    }

private:
    // Block k holds N << k elements and starts at index N * (2^k - 1).
    static std::size_t blockOf(std::size_t i) { return static_cast<std::size_t>(std::bit_width(i / N + 1)) - 1; }
    T* at(std::size_t i) {
        const std::size_t k = blockOf(i);
        return blocks_[k] + (i - N * ((std::size_t{1} << k) - 1));
    }

    std::vector<T*> blocks_;
    std::size_t size_ = 0;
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
    [[nodiscard]] TweenExtra& extra(std::uint32_t i) { return extras_[i]; }

    /// The target or the link has been destroyed.
    [[nodiscard]] bool lost(std::uint32_t i) const {
        const TweenState& s = states_[i];
        return (s.hasTarget && !extras_[i].target.object()) || (s.hasLink && !extras_[i].link.object());
    }
    void setDelay(std::uint32_t i, float seconds);
    void setLink(std::uint32_t i, Object* owner);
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
    /// Writes a running plain tween at once; false if it needs the full path.
    [[gnu::always_inline]] inline bool straightStep(std::uint32_t i);
    [[gnu::noinline]] float eased(std::uint32_t i, float t) const;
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

    /// On 2 MB pages once large: a step walks all of it.
    std::vector<TweenState, LargePageAllocator<TweenState>> states_;
    Blocks<TweenExtra, 32> extras_;
    Blocks<std::function<void(float)>, 64> setters_;  ///< of Float and Virtual tweens
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    int busy_ = 0;
    bool dirty_ = false;  ///< killed tweens wait to be dropped
    /// Object::deaths() when every target was last known to be alive; while it stands, a step
    /// need not look at the targets to know they are there.
    std::uint64_t deathsSeen_ = 0;
    bool recheck_ = true;  ///< a target or link came in that may be gone already
};

}  // namespace engine::detail
