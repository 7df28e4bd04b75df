#pragma once
// Timed sequences: C++20 coroutines that wait for game time, real time, frames, the end of
// the frame, fixed steps or conditions. The scheduler knows no objects: an owner is an id.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class SequenceScheduler;

namespace detail {
struct NestedAwait;
}

/// Coroutine return type of a timed sequence. Move-only. A Sequence that is never started is
/// destroyed without running.
class Sequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the outer sequence when run nested
        std::exception_ptr error;

        Sequence get_return_object() noexcept {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct FinalAwait {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    if (auto next = h.promise().continuation) return next;
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return FinalAwait{};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    /// True while this object holds a coroutine (not moved from, not handed to a scheduler).
    [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(handle_); }
    /// True once the body has run to its end (also when it ended by an exception).
    [[nodiscard]] bool done() const noexcept { return handle_ && handle_.done(); }

    detail::NestedAwait operator co_await() & noexcept;
    detail::NestedAwait operator co_await() && noexcept;

private:
    explicit Sequence(Handle h) noexcept : handle_(h) {}
    void reset() noexcept {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle release() noexcept { return std::exchange(handle_, {}); }

    Handle handle_;
    friend class SequenceScheduler;
    friend struct detail::NestedAwait;
};

struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const SequenceHandle&, const SequenceHandle&) = default;
};

enum class SequencePhase { Update, EndOfFrame, FixedStep };

namespace detail {

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, FixedStep, Condition };

struct ConditionAwait;

/// Registers the running sequence's wait with the current scheduler. False: nothing is running
/// (the caller then does not suspend).
bool suspendCurrent(WaitKind kind, double seconds, ConditionAwait* condition, std::coroutine_handle<> leaf);
/// True when the running sequence was stopped and should not start anything nested.
bool currentStopping();

struct TimeAwait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const { return suspendCurrent(kind, seconds, nullptr, h); }
    void await_resume() const noexcept {}
};

struct FrameAwait {
    WaitKind kind;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const { return suspendCurrent(kind, 0.0, nullptr, h); }
    void await_resume() const noexcept {}
};

struct ConditionAwait {
    std::function<bool()> condition;
    bool until;  // resume when condition() == until
    std::exception_ptr error;

    bool await_ready() { return !condition || condition() == until; }
    bool await_suspend(std::coroutine_handle<> h) { return suspendCurrent(WaitKind::Condition, 0.0, this, h); }
    void await_resume() {
        if (error) std::rethrow_exception(std::exchange(error, {}));
    }
    /// Called by the scheduler each frame; a throwing condition ends the wait and rethrows in the body.
    bool check() noexcept {
        try {
            return condition() == until;
        } catch (...) {
            error = std::current_exception();
            return true;
        }
    }
};

struct NestedAwait {
    Sequence owned;            // set when awaiting a temporary: its frame lives as long as the wait
    Sequence::Handle handle;

    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept {
        if (currentStopping()) return std::noop_coroutine();
        handle.promise().continuation = outer;
        return handle;  // runs the inner one at once
    }
    void await_resume() {
        if (handle && handle.promise().error) std::rethrow_exception(std::exchange(handle.promise().error, {}));
    }
};

}  // namespace detail

inline detail::NestedAwait Sequence::operator co_await() & noexcept { return detail::NestedAwait{{}, handle_}; }
inline detail::NestedAwait Sequence::operator co_await() && noexcept {
    Handle h = handle_;
    return detail::NestedAwait{std::move(*this), h};
}

/// Waits scaled game seconds; frozen while timeScale is 0. Resumes no earlier than the next frame.
[[nodiscard]] inline detail::TimeAwait wait(float gameSeconds) {
    return {detail::WaitKind::GameTime, static_cast<double>(gameSeconds)};
}
/// Waits unscaled real seconds. Resumes no earlier than the next frame.
[[nodiscard]] inline detail::TimeAwait waitRealtime(float realSeconds) {
    return {detail::WaitKind::RealTime, static_cast<double>(realSeconds)};
}
/// Resumes in the next frame's Update resumption.
[[nodiscard]] inline detail::FrameAwait nextFrame() { return {detail::WaitKind::NextFrame}; }
/// Resumes at this frame's end, or the next frame's when asked during the end of a frame.
[[nodiscard]] inline detail::FrameAwait endOfFrame() { return {detail::WaitKind::EndOfFrame}; }
/// Resumes after the next fixed step that begins after this call.
[[nodiscard]] inline detail::FrameAwait nextFixedStep() { return {detail::WaitKind::FixedStep}; }
/// Resumes once condition() is true, checked at each frame's Update; true at once does not suspend.
[[nodiscard]] inline detail::ConditionAwait waitUntil(std::function<bool()> condition) {
    return {std::move(condition), true, {}};
}
/// Resumes once condition() is false, checked at each frame's Update; false at once does not suspend.
[[nodiscard]] inline detail::ConditionAwait waitWhile(std::function<bool()> condition) {
    return {std::move(condition), false, {}};
}

/// Runs sequences: starts them, resumes each when its wait is due in the phase the frame loop
/// names, and stops them by handle, name or owner. One thread; not reentrant per phase.
class SequenceScheduler {
public:
    SequenceScheduler() = default;
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    /// Destroys every sequence still running (their locals are destroyed).
    ~SequenceScheduler();

    /// Starts the sequence: it runs at once, inside this call, up to its first wait.
    /// Returns an empty handle when the sequence finished inside the call.
    SequenceHandle start(Sequence seq, std::uint64_t owner, std::string name = {});
    /// Stops and destroys the sequence; false if it was not running. A sequence that is on the
    /// call stack (it stopped itself) ends at its next wait.
    bool stop(SequenceHandle h);
    /// Stops every running sequence of that owner with that name; returns how many.
    int stopByName(std::uint64_t owner, std::string_view name);
    /// Stops every running sequence of that owner; returns how many.
    int stopAll(std::uint64_t owner);
    /// True while the sequence has neither finished nor been stopped.
    [[nodiscard]] bool isRunning(SequenceHandle h) const;
    /// Number of running sequences.
    [[nodiscard]] std::size_t runningCount() const { return running_; }
    /// Number of running sequences of that owner.
    [[nodiscard]] std::size_t runningCount(std::uint64_t owner) const;

    /// Marks a new frame; call once per frame, before the frame's behaviours run.
    void beginFrame(std::uint64_t frameCount);
    /// Sets the clocks time waits are measured on; call after beginFrame and before each resume.
    void setClock(double gameTime, double realTime);
    /// Resumes every sequence whose wait is due in this phase, in the order they began waiting.
    void resume(SequencePhase phase);
    /// Marks a new fixed step (for nextFixedStep); call before that step's resume(FixedStep).
    void beginFixedStep();

    /// The frame count given to the last beginFrame.
    [[nodiscard]] std::uint64_t frameCount() const { return frameCount_; }

private:
    struct Task {
        Sequence::Handle root;
        std::coroutine_handle<> leaf;  // the innermost nested sequence, where the wait is
        std::uint64_t owner = 0;
        std::string name;
        std::uint32_t generation = 1;  // bumped on reuse so old handles read as stopped
        bool live = false;
        bool stopRequested = false;
        bool executing = false;  // on the call stack: cannot be destroyed yet
        detail::WaitKind wait = detail::WaitKind::None;
        std::uint64_t waitSerial = 0;
        std::uint64_t dueFrame = 0;
        std::uint64_t fixedStep = 0;
        double start = 0.0;
        double seconds = 0.0;
        detail::ConditionAwait* condition = nullptr;
    };
    struct Entry {
        std::uint32_t slot;
        std::uint64_t serial;  // matches Task::waitSerial while the wait is current
    };

    Task* find(SequenceHandle h);
    const Task* find(SequenceHandle h) const;
    std::uint32_t allocSlot();
    void run(std::uint32_t slot);
    void detach(std::uint32_t slot);
    void finish(std::uint32_t slot);
    bool requestStop(std::uint32_t slot);
    bool due(Task& t);
    bool suspend(detail::WaitKind kind, double seconds, detail::ConditionAwait* condition,
                 std::coroutine_handle<> leaf);
    bool stopping() const;
    template <typename Pred> int stopMatching(std::uint64_t owner, Pred pred);

    friend bool detail::suspendCurrent(detail::WaitKind, double, detail::ConditionAwait*, std::coroutine_handle<>);
    friend bool detail::currentStopping();

    std::deque<Task> slots_;                // stable addresses; slots are reused
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byOwner_;  // running, in start order
    std::vector<Entry> waits_[3];           // per phase, in the order the waits began
    bool resuming_[3] = {false, false, false};
    int phase_ = -1;                        // the phase being resumed, -1 outside resume
    std::uint32_t current_ = UINT32_MAX;    // the slot whose code is running
    std::size_t running_ = 0;
    std::uint64_t waitSerial_ = 0;
    std::uint64_t frame_ = 0;               // counts beginFrame calls
    std::uint64_t frameCount_ = 0;
    std::uint64_t fixedStep_ = 0;           // counts beginFixedStep calls
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    bool shuttingDown_ = false;
};

/// The scheduler that is running the current resume/start call (valid inside a sequence body).
SequenceScheduler* currentScheduler();

}  // namespace engine
