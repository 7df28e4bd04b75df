/*
 * Runs coroutine sequences cooperatively, each held as a task in a reusable slot and grouped by an
 * owner number. Starting a sequence runs it at once up to its first wait; the wait calls back
 * through a thread-local scheduler pointer into suspend(), which files the task in a list for one
 * phase. The host advances the frame, clock and fixed-step counters, then calls resume() for a
 * phase, which runs the tasks whose wait is due. Finishing or stopping a task destroys its
 * coroutine and frees the slot, and generations and wait serials make leftover handles and list
 * entries harmless.
 */
#include "engine/sequence/sequence.hpp"

#include <algorithm>
#include <utility>

#include "engine/base/log.hpp"

namespace engine {

namespace {

// The scheduler whose code is running on this thread, or null. Waits take no scheduler argument,
// so this is how they reach the right one.
thread_local SequenceScheduler* tCurrent = nullptr;

// Value of current_ while no task's code is running; suspend() refuses waits then.
constexpr std::uint32_t kNoSlot = UINT32_MAX;

// Frame times add up in doubles (30 × 1/60 lands just under 0.5); without this slack a
// wait(0.5f) at 60 fps would resume one frame late.
constexpr double kTimeSlack = 1e-6;

// Packs the generation into the high 32 bits and the slot into the low 32, so slot 3 in generation
// 2 gives 0x200000003. find() splits it the same way.
constexpr std::uint64_t makeId(std::uint32_t slot, std::uint32_t generation) {
    return (static_cast<std::uint64_t>(generation) << 32) | slot;
}

// Restores the earlier pointer rather than null, so a sequence that drives another scheduler gets
// its own back afterwards.
class CurrentScope {
public:
    explicit CurrentScope(SequenceScheduler* s) : previous_(std::exchange(tCurrent, s)) {}
    ~CurrentScope() { tCurrent = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    SequenceScheduler* previous_;
};

}  // namespace

SequenceScheduler* currentScheduler() { return tCurrent; }

namespace detail {

// A false result means the caller carries on without waiting, which is what happens outside a
// scheduler.
bool suspendCurrent(WaitKind kind, double seconds, ConditionAwait* condition, std::coroutine_handle<> leaf) {
    if (!tCurrent) {
        log::error("Sequence wait asked outside a running sequence; not waiting");
        return false;
    }
    return tCurrent->suspend(kind, seconds, condition, leaf);
}

bool currentStopping() { return tCurrent && tCurrent->stopping(); }

}  // namespace detail

// shuttingDown_ is set first so that destructors run by finish() cannot start new sequences here
// while the slots are being emptied.
SequenceScheduler::~SequenceScheduler() {
    shuttingDown_ = true;
    CurrentScope scope(this);
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
        if (slots_[slot].live) finish(slot);
    }
}

SequenceScheduler::Task* SequenceScheduler::find(SequenceHandle h) {
    return const_cast<Task*>(std::as_const(*this).find(h));
}

// Resolves a handle only while its slot is live and in the same generation, so a handle to an
// ended sequence gives null even after the slot is reused.
const SequenceScheduler::Task* SequenceScheduler::find(SequenceHandle h) const {
    const auto slot = static_cast<std::uint32_t>(h.id & 0xffffffffu);
    const auto generation = static_cast<std::uint32_t>(h.id >> 32);
    if (!h || slot >= slots_.size()) return nullptr;
    const Task& t = slots_[slot];
    if (!t.live || t.generation != generation) return nullptr;
    return &t;
}

std::uint32_t SequenceScheduler::allocSlot() {
    if (!freeSlots_.empty()) {
        const std::uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    slots_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

// Takes ownership of the coroutine and runs it before returning. The handle is empty if the
// sequence was invalid, already done, refused at shutdown, or ended or was stopped during that
// first run.
SequenceHandle SequenceScheduler::start(Sequence seq, std::uint64_t owner, std::string name) {
    if (!seq.valid() || seq.done()) return {};
    if (shuttingDown_) return {};  // seq is destroyed without running

    const std::uint32_t slot = allocSlot();
    Task& t = slots_[slot];
    t.root = seq.release();
    t.leaf = t.root;
    t.owner = owner;
    t.name = std::move(name);
    t.live = true;
    t.stopRequested = false;
    ++running_;
    byOwner_[owner].push_back(slot);
    // Copied before running, because the sequence may end inside run() and another may take the
    // slot; comparing generations afterwards tells the two apart.
    const std::uint32_t generation = t.generation;

    CurrentScope scope(this);
    run(slot);
    if (t.live && t.generation == generation && !t.stopRequested) return {makeId(slot, generation)};
    return {};
}

// Resumes the innermost coroutine, recorded by the last suspend(), but judges completion by the
// root. The previous slot is saved because a running sequence may start another, which nests this
// call.
void SequenceScheduler::run(std::uint32_t slot) {
    Task& t = slots_[slot];  // deque: stays valid while others start
    const std::uint32_t previous = std::exchange(current_, slot);
    t.executing = true;
    t.leaf.resume();
    t.executing = false;
    current_ = previous;
    if (t.root.done() || t.stopRequested) finish(slot);
}

// Takes the task out of the running count and its owner's list as soon as a stop is asked, even if
// its code is still on the stack. The early return lets requestStop() and finish() both call it
// without counting twice.
void SequenceScheduler::detach(std::uint32_t slot) {
    Task& t = slots_[slot];
    if (t.stopRequested) return;
    t.stopRequested = true;
    --running_;
    const auto it = byOwner_.find(t.owner);
    if (it == byOwner_.end()) return;
    auto& list = it->second;
    if (const auto s = std::find(list.begin(), list.end(), slot); s != list.end()) list.erase(s);
    if (list.empty()) byOwner_.erase(it);
}

// Ends a task in a fixed order: everything needed later is moved out, the slot is reset and freed,
// and only then is the coroutine destroyed. Destructors may start a sequence that reuses this very
// slot, so t must not be touched after that.
void SequenceScheduler::finish(std::uint32_t slot) {
    Task& t = slots_[slot];
    if (!t.live) return;
    detach(slot);

    Sequence::Handle root = std::exchange(t.root, {});
    const std::string name = std::move(t.name);
    const std::uint64_t owner = t.owner;
    t.name.clear();
    t.leaf = {};
    t.live = false;
    t.stopRequested = false;
    t.executing = false;
    t.wait = detail::WaitKind::None;
    t.waitSerial = 0;
    t.condition = nullptr;
    // Makes old handles stale. Zero is skipped on wraparound, since slot 0 with generation 0 would
    // pack to id 0.
    if (++t.generation == 0) t.generation = 1;
    freeSlots_.push_back(slot);

    if (!root) return;
    if (root.done() && root.promise().error) {
        try {
            std::rethrow_exception(root.promise().error);
        } catch (const std::exception& e) {
            log::error("Sequence \"", name, "\" of owner ", owner, " ended by an exception: ", e.what());
        } catch (...) {
            log::error("Sequence \"", name, "\" of owner ", owner, " ended by an unknown exception");
        }
    }
    // Destroying runs the locals' destructors, which may start or stop other sequences.
    CurrentScope scope(this);
    // No task is current during destruction, so a wait asked by a destructor is refused instead of
    // being filed under another task.
    const std::uint32_t previous = std::exchange(current_, kNoSlot);
    root.destroy();
    current_ = previous;
}

bool SequenceScheduler::requestStop(std::uint32_t slot) {
    detach(slot);
    // A coroutine may only be destroyed while suspended, so one that is executing is just marked
    // here.
    if (!slots_[slot].executing) finish(slot);  // else run() finishes it when its code returns
    return true;
}

bool SequenceScheduler::stop(SequenceHandle h) {
    Task* t = find(h);
    if (!t || t->stopRequested) return false;
    return requestStop(static_cast<std::uint32_t>(h.id & 0xffffffffu));
}

// Victims are kept as handles, not slots: if destroying one ends another and its slot is reused,
// stop() rejects the stale handle, and the newcomer is neither stopped nor counted.
template <typename Pred> int SequenceScheduler::stopMatching(std::uint64_t owner, Pred pred) {
    const auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return 0;
    // Collect first: destroying one may start or stop others and change the owner's list.
    std::vector<SequenceHandle> victims;
    for (const std::uint32_t slot : it->second) {
        if (pred(slots_[slot])) victims.push_back({makeId(slot, slots_[slot].generation)});
    }
    int stopped = 0;
    for (const SequenceHandle h : victims) {
        if (stop(h)) ++stopped;
    }
    return stopped;
}

int SequenceScheduler::stopByName(std::uint64_t owner, std::string_view name) {
    return stopMatching(owner, [name](const Task& t) { return t.name == name; });
}

int SequenceScheduler::stopAll(std::uint64_t owner) {
    return stopMatching(owner, [](const Task&) { return true; });
}

bool SequenceScheduler::isRunning(SequenceHandle h) const {
    const Task* t = find(h);
    return t && !t->stopRequested;
}

std::size_t SequenceScheduler::runningCount(std::uint64_t owner) const {
    const auto it = byOwner_.find(owner);
    return it == byOwner_.end() ? 0 : it->second.size();
}

// Advances frame_, the counter that waits are compared with; frameCount is only stored. Without
// this call, waits for a later frame never come due.
void SequenceScheduler::beginFrame(std::uint64_t frameCount) {
    ++frame_;
    frameCount_ = frameCount;
}

void SequenceScheduler::setClock(double gameTime, double realTime) {
    gameTime_ = gameTime;
    realTime_ = realTime;
}

void SequenceScheduler::beginFixedStep() { ++fixedStep_; }

// True only for the task whose code is running now, once its stop has been asked.
bool SequenceScheduler::stopping() const { return current_ != kNoSlot && slots_[current_].stopRequested; }

// Records what the current task waits for and files it under the phase that will check it. True
// means the coroutine stays suspended.
bool SequenceScheduler::suspend(detail::WaitKind kind, double seconds, detail::ConditionAwait* condition,
                                std::coroutine_handle<> leaf) {
    using detail::WaitKind;
    if (current_ == kNoSlot) {
        log::error("Sequence wait asked outside a running sequence; not waiting");
        return false;
    }
    Task& t = slots_[current_];
    if (t.stopRequested) return true;  // stopped while running: it ends here, run() destroys it

    t.leaf = leaf;
    t.wait = kind;
    // A fresh serial ties the list entry to this one wait, so entries left by an earlier wait or a
    // former user of the slot no longer match.
    t.waitSerial = ++waitSerial_;
    t.condition = condition;
    SequencePhase phase = SequencePhase::Update;
    switch (kind) {
    case WaitKind::GameTime:
    case WaitKind::RealTime:
        t.start = kind == WaitKind::GameTime ? gameTime_ : realTime_;
        t.seconds = seconds > 0.0 ? seconds : 0.0;  // negative and NaN mean "next frame"
        t.dueFrame = frame_ + 1;
        break;
    case WaitKind::NextFrame:
    case WaitKind::Condition:
        t.dueFrame = frame_ + 1;
        break;
    case WaitKind::EndOfFrame:
        // Asked before the end-of-frame phase, this wait is met in the same frame; asked during
        // it, in the next. In frame 7 that gives 7 or 8.
        t.dueFrame = phase_ == static_cast<int>(SequencePhase::EndOfFrame) ? frame_ + 1 : frame_;
        phase = SequencePhase::EndOfFrame;
        break;
    case WaitKind::FixedStep:
        t.fixedStep = fixedStep_;
        phase = SequencePhase::FixedStep;
        break;
    case WaitKind::None:
        break;
    }
    waits_[static_cast<int>(phase)].push_back({current_, t.waitSerial});
    return true;
}

// Timed waits need both a later frame and enough elapsed time. A 0.5 s wait asked at time 10.0 in
// frame 7 is due from frame 8 on, once the clock reaches 10.5 less the slack.
bool SequenceScheduler::due(Task& t) {
    using detail::WaitKind;
    switch (t.wait) {
    case WaitKind::GameTime:
        return frame_ >= t.dueFrame && gameTime_ - t.start + kTimeSlack >= t.seconds;
    case WaitKind::RealTime:
        return frame_ >= t.dueFrame && realTime_ - t.start + kTimeSlack >= t.seconds;
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
        return frame_ >= t.dueFrame;
    case WaitKind::FixedStep:
        // Needs a beginFixedStep() after the wait was asked, so a sequence advances at most one
        // such wait per step.
        return fixedStep_ > t.fixedStep;
    case WaitKind::Condition: {
        if (frame_ < t.dueFrame) return false;
        // The condition may stop its own sequence; keep the frame alive until it returns.
        t.executing = true;
        const bool met = t.condition->check();
        t.executing = false;
        return met;
    }
    case WaitKind::None:
        break;
    }
    return false;
}

// Walks the phase's list once, in the order the waits were filed, moving entries not yet due to
// the front.
void SequenceScheduler::resume(SequencePhase phase) {
    const int p = static_cast<int>(phase);
    if (resuming_[p]) {
        log::warning("SequenceScheduler::resume called again while that phase is resuming; ignored");
        return;
    }
    resuming_[p] = true;
    CurrentScope scope(this);
    const int previousPhase = std::exchange(phase_, p);

    // Only waits present now are looked at: those asked during this pass wait for the next one.
    std::vector<Entry>& list = waits_[p];
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Copied, and the list is indexed rather than iterated, because running a task can append
        // to this vector and reallocate it.
        const Entry e = list[i];
        Task& t = slots_[e.slot];
        if (!t.live || t.waitSerial != e.serial) continue;  // stopped since: drop
        if (!due(t)) {
            list[kept++] = e;
            continue;
        }
        if (t.stopRequested) {  // by its own condition
            finish(e.slot);
            continue;
        }
        t.wait = detail::WaitKind::None;
        t.waitSerial = 0;
        t.condition = nullptr;
        run(e.slot);
    }
    // Removes only the gap between the kept entries and those added during the pass. With 5
    // entries, 2 kept and 1 added, indexes 2 to 4 go and 3 entries remain.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(count));

    phase_ = previousPhase;
    resuming_[p] = false;
}

}  // namespace engine
