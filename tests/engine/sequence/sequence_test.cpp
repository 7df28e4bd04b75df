/*
 * Checks when a coroutine sequence resumes, what stopping it destroys and where its exceptions go.
 * Loop plays the part of the engine's frame loop: it sets the clock, then resumes the scheduler
 * phase by phase while noting the frame and phase. The coroutine bodies append to a shared Log,
 * often stamped with Loop::where(), and a test compares the whole log, so order counts as much as
 * content. The log must be declared before the Loop or scheduler, because sequences still alive at
 * the end write to it while being destroyed. The lambda coroutines capture nothing and take what
 * they need as parameters, since captures would live in the closure and not in the coroutine
 * frame.
 */
#include "engine/sequence/sequence.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"

namespace {

using engine::Sequence;
using engine::SequenceHandle;
using engine::SequencePhase;
using engine::SequenceScheduler;
using Log = std::vector<std::string>;

// Drives the scheduler the way the frame loop does, at a fixed 1/60 s, and says where it is.
struct Loop {
    // Declared first, so destroyed last among these members. By then phase is already gone, so
    // destructors of coroutine locals must not call where().
    SequenceScheduler scheduler;
    // Zero until the first step, which raises it before anything runs, so the first frame is
    // number 1.
    std::uint64_t frame = 0;
    // Advances by timeScale / 60 per step and stands still at scale 0, while realTime moves on by
    // 1/60 regardless.
    double gameTime = 0.0;
    double realTime = 0.0;
    double timeScale = 1.0;
    std::string phase = "Idle";

    // Gives for example "2 Update", the format the expected logs are written in.
    std::string where() const { return std::to_string(frame) + " " + phase; }

    // One frame: fixed step, behaviours (where `behaviours` runs, outside any resume), update, end.
    template <typename F> void step(F&& behaviours) {
        // Frame number and clock must be in place before the first resume, or waits would be
        // judged against the previous frame.
        ++frame;
        gameTime += timeScale / 60.0;
        realTime += 1.0 / 60.0;
        scheduler.beginFrame(frame);
        scheduler.setClock(gameTime, realTime);
        // A frozen game begins no fixed step, but the Update and EndOfFrame resumes below still
        // run, which realtime waits depend on.
        if (timeScale > 0.0) {
            phase = "FixedStep";
            scheduler.beginFixedStep();
            scheduler.resume(SequencePhase::FixedStep);
        }
        phase = "Behaviours";
        // Runs between the fixed step and Update, so a flag changed here is already visible to
        // conditions checked in the same frame's Update.
        behaviours();
        phase = "Update";
        scheduler.resume(SequencePhase::Update);
        phase = "EndOfFrame";
        scheduler.resume(SequencePhase::EndOfFrame);
        phase = "Idle";
    }
    void step() {
        step([] {});
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
};

// Records its destruction, to see that stopping destroys the coroutine's locals.
struct Guard {
    // A reference, so the log has to outlive the coroutine frame that holds this guard.
    Log& log;
    std::string tag;
    ~Guard() { log.push_back("~" + tag); }
};

// Logs once inside start and once per resume, so after start and n steps the tag stands n + 1
// times. The loop has no exit: only a stop or the scheduler's destruction ends it, and the guard
// then adds "~tag". The tag is taken by value so that it lives in the coroutine frame, even when
// the caller passes a temporary.
Sequence everyFrame(Log& log, std::string tag) {
    Guard g{log, tag};
    for (;;) {
        log.push_back(tag);
        co_await engine::nextFrame();
    }
}

// Unlike everyFrame it logs nothing inside start. A sequence stopped before its first resume
// therefore leaves only "~tag".
Sequence waitThenLog(Log& log, std::string tag) {
    Guard g{log, tag};
    co_await engine::nextFrame();
    log.push_back(tag);
}

TEST(Sequence, RunsToItsFirstWaitInsideStart) {
    Log log;  // outlives the scheduler, whose destructor still writes to it
    Loop loop;
    auto body = [](Log& log) -> Sequence {
        log.push_back("before");
        co_await engine::nextFrame();
        log.push_back("after");
    };
    SequenceHandle h = loop.scheduler.start(body(log), 7, "walk");
    // Checked before any step, so "before" can only have come from inside start.
    EXPECT_EQ(log, (Log{"before"}));
    EXPECT_TRUE(h);
    EXPECT_TRUE(loop.scheduler.isRunning(h));
    EXPECT_EQ(loop.scheduler.runningCount(7), 1u);
    loop.step();
    EXPECT_EQ(log, (Log{"before", "after"}));
    EXPECT_FALSE(loop.scheduler.isRunning(h));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

TEST(Sequence, FinishingInsideStartGivesAnEmptyHandle) {
    SequenceScheduler s;
    // The parameter is a reference to the test's pointer, which lets the body report the scheduler
    // it sees while it runs.
    auto body = [](SequenceScheduler*& seen) -> Sequence {
        seen = engine::currentScheduler();
        co_return;
    };
    SequenceScheduler* seen = nullptr;
    // The body has ended by the time start returns, so there is nothing left to stop or query and
    // the handle converts to false.
    EXPECT_FALSE(s.start(body(seen), 1));
    EXPECT_EQ(seen, &s);
    // The current scheduler is set only while a body runs; once start has returned it must be null
    // again.
    EXPECT_EQ(engine::currentScheduler(), nullptr);
    EXPECT_EQ(s.runningCount(), 0u);
}

TEST(Sequence, NeverStartedIsDestroyedWithoutRunning) {
    Log log;
    {
        // Calling the coroutine only creates it suspended; the body waits for start. Destroying it
        // here must free the frame without running a line of it.
        Sequence seq = waitThenLog(log, "a");
        Sequence moved = std::move(seq);
        // The move has to empty its source, or two objects would own and destroy one coroutine
        // frame.
        EXPECT_FALSE(seq.valid());
        EXPECT_TRUE(moved.valid());
    }
    EXPECT_TRUE(log.empty());  // not even the guard was built
}

// --- Where each wait resumes, by where it was asked ---

enum class Lead { Behaviours, InUpdate, InEndOfFrame, InFixedStep };
// Wait0 and Realtime0 wait for zero seconds, while UntilTrue and WhileFalse use conditions that
// are already met when asked.
enum class Kind { NextFrame, EndOfFrame, FixedStep, Wait0, Realtime0, UntilTrue, WhileFalse };

// One row of the table: how the probe reaches the phase it asks from, which wait it asks for, and
// the where() strings expected just before and just after that wait.
struct PhaseCase {
    Lead lead;
    Kind kind;
    const char* asked;
    const char* resumed;
};

// Gets into the wanted phase with a first wait, logs its position, performs the wait under test
// and logs again. The result is two entries, the place of asking and the place of resuming.
Sequence probe(Loop& loop, Lead lead, Kind kind, Log& out) {
    switch (lead) {
    // Needs no wait, because the test starts this lead from within the behaviours callback.
    case Lead::Behaviours: break;
    case Lead::InUpdate: co_await engine::nextFrame(); break;
    case Lead::InEndOfFrame: co_await engine::endOfFrame(); break;
    case Lead::InFixedStep: co_await engine::nextFixedStep(); break;
    }
    out.push_back(loop.where());
    switch (kind) {
    case Kind::NextFrame: co_await engine::nextFrame(); break;
    case Kind::EndOfFrame: co_await engine::endOfFrame(); break;
    case Kind::FixedStep: co_await engine::nextFixedStep(); break;
    case Kind::Wait0: co_await engine::wait(0.0f); break;
    case Kind::Realtime0: co_await engine::waitRealtime(0.0f); break;
    case Kind::UntilTrue: co_await engine::waitUntil([] { return true; }); break;
    case Kind::WhileFalse: co_await engine::waitWhile([] { return false; }); break;
    }
    out.push_back(loop.where());
}

class SequencePhaseRule : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(SequencePhaseRule, ResumesWhereExpected) {
    const PhaseCase c = GetParam();
    Loop loop;
    Log out;
    // Leads that resume in frame 1 through a resume start before it; the others start in its behaviours.
    const bool early = c.lead == Lead::InUpdate || c.lead == Lead::InFixedStep;
    // Started while the loop is idle, so the leading nextFrame resumes in frame 1's Update.
    // Started from the behaviours it would resume only in "2 Update", as the table's first row
    // shows, and the asking place would be wrong.
    if (early) loop.scheduler.start(probe(loop, c.lead, c.kind, out), 1);
    loop.step([&] {
        if (!early) loop.scheduler.start(probe(loop, c.lead, c.kind, out), 1);
    });
    // The latest expected resume is in frame 2, so these two frames cover it and leave one spare
    // to expose a late one.
    loop.steps(2);
    EXPECT_EQ(out, (Log{c.asked, c.resumed}));
}

// The rules in the table: nextFrame and zero-second waits resume in the next frame's Update,
// whatever phase they were asked in. endOfFrame resumes in the same frame unless asked during
// EndOfFrame itself, which moves it to the next. nextFixedStep waits for a step that has not begun
// yet, even when asked inside one. A condition that already holds does not suspend, so both places
// are equal.
INSTANTIATE_TEST_SUITE_P(
    Waits, SequencePhaseRule,
    ::testing::Values(PhaseCase{Lead::Behaviours, Kind::NextFrame, "1 Behaviours", "2 Update"},
                      PhaseCase{Lead::InUpdate, Kind::NextFrame, "1 Update", "2 Update"},
                      PhaseCase{Lead::InEndOfFrame, Kind::NextFrame, "1 EndOfFrame", "2 Update"},
                      PhaseCase{Lead::InFixedStep, Kind::NextFrame, "1 FixedStep", "2 Update"},
                      PhaseCase{Lead::Behaviours, Kind::EndOfFrame, "1 Behaviours", "1 EndOfFrame"},
                      PhaseCase{Lead::InUpdate, Kind::EndOfFrame, "1 Update", "1 EndOfFrame"},
                      PhaseCase{Lead::InFixedStep, Kind::EndOfFrame, "1 FixedStep", "1 EndOfFrame"},
                      PhaseCase{Lead::InEndOfFrame, Kind::EndOfFrame, "1 EndOfFrame", "2 EndOfFrame"},
                      PhaseCase{Lead::Behaviours, Kind::FixedStep, "1 Behaviours", "2 FixedStep"},
                      PhaseCase{Lead::InFixedStep, Kind::FixedStep, "1 FixedStep", "2 FixedStep"},
                      PhaseCase{Lead::InUpdate, Kind::FixedStep, "1 Update", "2 FixedStep"},
                      PhaseCase{Lead::Behaviours, Kind::Wait0, "1 Behaviours", "2 Update"},
                      PhaseCase{Lead::InUpdate, Kind::Wait0, "1 Update", "2 Update"},
                      PhaseCase{Lead::InEndOfFrame, Kind::Realtime0, "1 EndOfFrame", "2 Update"},
                      PhaseCase{Lead::InUpdate, Kind::Realtime0, "1 Update", "2 Update"},
                      PhaseCase{Lead::InUpdate, Kind::UntilTrue, "1 Update", "1 Update"},
                      PhaseCase{Lead::InEndOfFrame, Kind::WhileFalse, "1 EndOfFrame", "1 EndOfFrame"}));

// Drives the scheduler directly instead of through Loop, because Loop runs at most one fixed step
// per frame.
TEST(Sequence, FixedStepWaitsCountStepsNotFrames) {
    SequenceScheduler s;
    int steps = 0;
    auto body = [](int& steps) -> Sequence {
        for (;;) {
            co_await engine::nextFixedStep();
            ++steps;
        }
    };
    s.start(body(steps), 1);
    s.beginFrame(1);
    for (int i = 0; i < 3; ++i) {  // a frame that catches up three steps
        s.beginFixedStep();
        s.resume(SequencePhase::FixedStep);
    }
    EXPECT_EQ(steps, 3);
    // The body asked for its next wait during step 3. A resume without beginFixedStep must not
    // count as step 4, so the counter stays at 3.
    s.resume(SequencePhase::FixedStep);  // no new step began
    EXPECT_EQ(steps, 3);
}

// --- Time waits ---

struct TimeCase {
    // Negative values are allowed and act like a wait shorter than one frame.
    float seconds;
    int frames;  // frames after the start at 60 fps
};

class SequenceGameTime : public ::testing::TestWithParam<TimeCase> {};

// Frames follow from seconds times 60: 0.1 s is 6 frames and 0.5 s is 30, while 0.01 s is less
// than one frame and resumes in frame 1. As a double, 0.1f lies slightly above 0.1, and six steps
// of 1/60 add up to about 0.1, so the 6-frame case passes only if the scheduler's comparison
// absorbs such rounding.
TEST_P(SequenceGameTime, ResumesInTheFrameTheTimeIsReached) {
    Loop loop;
    // Stays at -1 if the wait never ends, a value that matches none of the cases.
    int resumedAt = -1;
    auto body = [](Loop& loop, float seconds, int& at) -> Sequence {
        co_await engine::wait(seconds);
        at = static_cast<int>(loop.frame);
    };
    loop.scheduler.start(body(loop, GetParam().seconds, resumedAt), 1);
    // Five extra frames let a late resume show its actual frame number in the failure, not just
    // -1.
    loop.steps(GetParam().frames + 5);
    EXPECT_EQ(resumedAt, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Seconds, SequenceGameTime,
                         ::testing::Values(TimeCase{0.01f, 1}, TimeCase{0.1f, 6}, TimeCase{0.5f, 30},
                                           TimeCase{1.0f, 60}, TimeCase{-1.0f, 1}));

// At 60 fps 0.2 s takes 12 frames. The realtime wait ends in frame 12 although game time stands
// still. The game wait has used up nothing by frame 60, so it needs 12 more frames at scale 1 and
// ends in frame 72.
TEST(Sequence, TimeScaleZeroFreezesGameWaitsButNotRealtimeOnes) {
    Log log;
    Loop loop;
    auto game = [](Loop& loop, Log& log) -> Sequence {
        co_await engine::wait(0.2f);
        log.push_back("game " + loop.where());
    };
    auto real = [](Loop& loop, Log& log) -> Sequence {
        co_await engine::waitRealtime(0.2f);
        log.push_back("real " + loop.where());
    };
    loop.scheduler.start(game(loop, log), 1);
    loop.scheduler.start(real(loop, log), 1);
    // Set before the first step, so no game time passes between the ask and the freeze.
    loop.timeScale = 0.0;
    loop.steps(60);
    EXPECT_EQ(log, (Log{"real 12 Update"}));
    loop.timeScale = 1.0;
    loop.steps(12);
    EXPECT_EQ(log, (Log{"real 12 Update", "game 72 Update"}));
}

TEST(Sequence, ConditionsAreCheckedEachFrameUntilTheyHold) {
    Log log;
    Loop loop;
    bool open = false;
    int checks = 0;
    auto body = [](Loop& loop, Log& log, bool& open, int& checks) -> Sequence {
        co_await engine::waitUntil([&] {
            ++checks;
            return open;
        });
        log.push_back("open " + loop.where());
        co_await engine::waitWhile([&] { return open; });
        log.push_back("closed " + loop.where());
    };
    loop.scheduler.start(body(loop, log, open, checks), 1);
    loop.steps(3);
    // One check at the ask plus one in each of three frames makes 4.
    EXPECT_EQ(checks, 4);  // once at the ask, then once a frame
    loop.step([&] { open = true; });
    loop.steps(2);
    loop.step([&] { open = false; });
    // The flag rises in the behaviours of frame 4 and is seen in that frame's Update. Frames 5 and
    // 6 keep the second wait going, and the flag falls in frame 7, again seen at once.
    EXPECT_EQ(log, (Log{"open 4 Update", "closed 7 Update"}));
}

// A condition can throw at two moments: at the ask, before the body suspends, and later when the
// scheduler checks it in a frame. Both must surface at the co_await, where the body's own try
// block can catch them.
TEST(Sequence, ThrowingConditionRethrowsInsideTheBody) {
    Log log;
    Loop loop;
    auto body = [](Log& log) -> Sequence {
        try {
            co_await engine::waitUntil([]() -> bool { throw std::runtime_error("bad"); });
        } catch (const std::runtime_error&) {
            log.push_back("caught at ask");
        }
        // Lives in the coroutine frame, so the condition's reference to it stays valid while the
        // body is suspended.
        int calls = 0;
        try {
            co_await engine::waitUntil([&]() -> bool {
                if (++calls > 1) throw std::runtime_error("bad");
                return false;
            });
        } catch (const std::runtime_error&) {
            log.push_back("caught later");
        }
    };
    loop.scheduler.start(body(log), 1);
    loop.steps(2);
    EXPECT_EQ(log, (Log{"caught at ask", "caught later"}));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

// Mixes timed and frame waits and gives the owners the numbers 3, 1, 2, so neither the kind of
// wait nor the owner can explain the order c, a, b. Each resume begins a new wait in that same
// order, which is why frame 2 repeats it.
TEST(Sequence, ResumesInTheOrderTheWaitsBegan) {
    Log log;
    Loop loop;
    auto timed = [](Log& log, std::string tag) -> Sequence {
        for (;;) {
            co_await engine::wait(0.0f);
            log.push_back(tag);
        }
    };
    auto framed = [](Log& log, std::string tag) -> Sequence {
        for (;;) {
            co_await engine::nextFrame();
            log.push_back(tag);
        }
    };
    loop.scheduler.start(framed(log, "c"), 3);
    loop.scheduler.start(timed(log, "a"), 1);
    loop.scheduler.start(framed(log, "b"), 2);
    loop.steps(2);
    EXPECT_EQ(log, (Log{"c", "a", "b", "c", "a", "b"}));
}

// --- Stopping ---

TEST(SequenceStop, ByHandleDestroysLocalsAndOldHandlesStayDead) {
    Log log;
    Loop loop;
    SequenceHandle h = loop.scheduler.start(everyFrame(log, "a"), 1);
    loop.step();
    EXPECT_TRUE(loop.scheduler.stop(h));
    // One "a" from start, one from the step, then the guard's entry, written before stop returned.
    EXPECT_EQ(log, (Log{"a", "a", "~a"}));
    EXPECT_FALSE(loop.scheduler.isRunning(h));
    EXPECT_FALSE(loop.scheduler.stop(h));

    // The freed slot is reused; the old handle must not reach the newcomer.
    SequenceHandle next = loop.scheduler.start(everyFrame(log, "b"), 1);
    EXPECT_NE(next, h);
    EXPECT_FALSE(loop.scheduler.isRunning(h));
    EXPECT_FALSE(loop.scheduler.stop(h));
    EXPECT_TRUE(loop.scheduler.isRunning(next));
    // An empty handle refers to nothing, so stop reports false and leaves the running sequence
    // alone.
    EXPECT_FALSE(loop.scheduler.stop(SequenceHandle{}));
    loop.step();
    EXPECT_EQ(log, (Log{"a", "a", "~a", "b", "b"}));
}

TEST(SequenceStop, ByNameAndByOwner) {
    Log log;
    Loop loop;
    auto& s = loop.scheduler;
    s.start(everyFrame(log, "blink1"), 1, "blink");
    s.start(everyFrame(log, "walk"), 1, "walk");
    s.start(everyFrame(log, "blink2"), 1, "blink");
    s.start(everyFrame(log, "other"), 2, "blink");
    // Drops the tags logged by the four starts, so that only the effects of stopping are compared.
    log.clear();

    // Owner and name must both match: "walk" of the same owner and "blink" of owner 2 survive.
    EXPECT_EQ(s.stopByName(1, "blink"), 2);
    EXPECT_EQ(log, (Log{"~blink1", "~blink2"}));
    EXPECT_EQ(s.stopByName(1, "blink"), 0);
    EXPECT_EQ(s.runningCount(1), 1u);
    EXPECT_EQ(s.runningCount(2), 1u);

    // Started without a name, so stopByName has nothing to match, yet stopAll still reaches it
    // through its owner.
    s.start(everyFrame(log, "jump"), 1);
    log.clear();
    EXPECT_EQ(s.stopAll(1), 2);
    EXPECT_EQ(log, (Log{"~walk", "~jump"}));
    EXPECT_EQ(s.runningCount(1), 0u);
    EXPECT_EQ(s.runningCount(), 1u);
    EXPECT_EQ(s.stopAll(99), 0);

    log.clear();
    loop.step();
    EXPECT_EQ(log, (Log{"other"}));
}

// A coroutine frame cannot be destroyed while its body is executing. The stop therefore returns
// true, the body continues, and its next co_await becomes the point where its locals are
// destroyed.
TEST(SequenceStop, ItselfFromInsideEndsAtItsNextWait) {
    Log log;
    Loop loop;
    auto body = [](Log& log, SequenceHandle& self) -> Sequence {
        Guard g{log, "self"};
        co_await engine::nextFrame();
        log.push_back(engine::currentScheduler()->stop(self) ? "stopped" : "not running");
        log.push_back("until the wait");
        co_await engine::nextFrame();
        log.push_back("never");
    };
    // Declared apart from its assignment because the body refers to it. The body reads it only
    // after its first wait, when start has returned and the handle is filled in.
    SequenceHandle self;
    self = loop.scheduler.start(body(log, self), 1);
    loop.steps(3);
    EXPECT_EQ(log, (Log{"stopped", "until the wait", "~self"}));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

TEST(SequenceStop, OthersFromInsideDuringAResume) {
    Log log;
    Loop loop;
    auto& s = loop.scheduler;
    // "killer" resumes between "before" (already resumed this frame) and "after" (not yet).
    auto killer = [](Log& log, std::uint64_t owner) -> Sequence {
        co_await engine::nextFrame();
        log.push_back("killer");
        engine::currentScheduler()->stopAll(owner);
    };
    s.start(everyFrame(log, "before"), 5);
    s.start(killer(log, 5), 1);
    s.start(everyFrame(log, "after"), 5);
    log.clear();
    loop.steps(2);
    // Only "before" gets its turn in frame 1. "after" was due in the same pass but is destroyed
    // before it is reached, and frame 2 finds nothing left to resume.
    EXPECT_EQ(log, (Log{"before", "killer", "~before", "~after"}));
    EXPECT_EQ(s.runningCount(), 0u);
}

TEST(SequenceStop, OwnerStoppedByASequenceItStarted) {
    // A starts B inside its body; B stops all of the owner, A included, while A is on the stack.
    Log log;
    Loop loop;
    // The stop covers two bodies that are both on the call stack, so neither can be destroyed at
    // once. B goes first, at its own wait inside start; control then returns to A, which logs "A
    // goes on" and is destroyed at its next wait.
    auto inner = [](Log& log) -> Sequence {
        Guard g{log, "B"};
        engine::currentScheduler()->stopAll(1);
        log.push_back("B stopped all");
        co_await engine::nextFrame();
    };
    // The inner lambda arrives as a parameter, which keeps this coroutine free of captures.
    auto outer = [](Log& log, decltype(inner) inner) -> Sequence {
        Guard g{log, "A"};
        co_await engine::nextFrame();
        engine::currentScheduler()->start(inner(log), 1);
        log.push_back("A goes on");
        co_await engine::nextFrame();
        log.push_back("never");
    };
    loop.scheduler.start(outer(log, inner), 1);
    loop.steps(3);
    EXPECT_EQ(log, (Log{"B stopped all", "~B", "A goes on", "~A"}));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

TEST(SequenceStop, ByItsOwnCondition) {
    Log log;
    Loop loop;
    auto body = [](Log& log) -> Sequence {
        Guard g{log, "watcher"};
        std::string big(100, 'x');  // a local on the heap, for the sanitizers to watch
        bool asked = false;
        co_await engine::waitUntil([&log, &big, &asked] {
            if (!std::exchange(asked, true)) return false;  // the check at the ask
            // Stops the very sequence whose condition is running. The next line still reads big, a
            // local of that sequence, so the frame must survive until the condition returns. The
            // true result must then not resume the body.
            engine::currentScheduler()->stopAll(3);
            log.push_back("checked " + big.substr(0, 1));
            return true;
        });
        log.push_back("never");
    };
    loop.scheduler.start(body(log), 3);
    loop.steps(2);
    EXPECT_EQ(log, (Log{"checked x", "~watcher"}));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

TEST(Sequence, StartedDuringAResumeRunsAtOnceAndWaitsItsTurn) {
    Log log;
    Loop loop;
    auto parent = [](Loop& loop, Log& log) -> Sequence {
        co_await engine::nextFrame();
        log.push_back("parent " + loop.where());
        // The tag is built once, at this call, so the child's entry from frame 2 still reads
        // "child 1 Update". The child asks for the next frame during Update and must not resume
        // again in that same pass.
        engine::currentScheduler()->start(everyFrame(log, "child " + loop.where()), 2);
        log.push_back("parent goes on");
    };
    loop.scheduler.start(parent(loop, log), 1);
    loop.steps(2);
    EXPECT_EQ(log, (Log{"parent 1 Update", "child 1 Update", "parent goes on", "child 1 Update"}));
    EXPECT_EQ(loop.scheduler.runningCount(2), 1u);
}

TEST(Sequence, DestroyingTheSchedulerDestroysWhatStillRuns) {
    Log log;
    {
        SequenceScheduler s;
        s.start(everyFrame(log, "a"), 1);
        s.start(waitThenLog(log, "b"), 2);
    }
    // Both guards write from the scheduler's destructor, in the order the sequences were started;
    // "b" itself is missing because its first wait never ended.
    EXPECT_EQ(log, (Log{"a", "~a", "~b"}));
}

// --- Nested sequences ---

Sequence innerSteps(Loop& loop, Log& log, int frames) {
    Guard g{log, "inner"};
    // With zero frames the body ends without suspending, but the guard has been built and still
    // logs.
    for (int i = 0; i < frames; ++i) {
        co_await engine::nextFrame();
        log.push_back("inner " + loop.where());
    }
}

// The inner body ends in frame 2 and the outer goes on in that same Update, with no frame lost
// between them. "~inner" comes before "outer 2 Update", so the inner locals are gone by the time
// the outer runs.
TEST(SequenceNested, OuterResumesWhenInnerFinishes) {
    Log log;
    Loop loop;
    auto outer = [](Loop& loop, Log& log) -> Sequence {
        co_await innerSteps(loop, log, 2);
        log.push_back("outer " + loop.where());
        Sequence again = innerSteps(loop, log, 0);  // awaited by name; finishes without waiting
        co_await again;
        log.push_back("outer again " + loop.where());
    };
    SequenceHandle h = loop.scheduler.start(outer(loop, log), 1);
    EXPECT_EQ(loop.scheduler.runningCount(1), 1u);  // nested ones are part of their outer
    loop.steps(3);
    EXPECT_EQ(log, (Log{"inner 1 Update", "inner 2 Update", "~inner", "outer 2 Update", "~inner",
                        "outer again 2 Update"}));
    EXPECT_FALSE(loop.scheduler.isRunning(h));
}

TEST(SequenceNested, StoppingTheOuterDestroysTheInner) {
    Log log;
    Loop loop;
    auto outer = [](Loop& loop, Log& log) -> Sequence {
        Guard g{log, "outer"};
        co_await innerSteps(loop, log, 10);
        log.push_back("never");
    };
    SequenceHandle h = loop.scheduler.start(outer(loop, log), 1, "walk");
    loop.step();
    // Counts 1, since the nested sequence is not stopped as one of its own. The inner locals go
    // before the outer ones, like an unwinding call stack.
    EXPECT_EQ(loop.scheduler.stopByName(1, "walk"), 1);
    loop.step();
    EXPECT_EQ(log, (Log{"inner 1 Update", "~inner", "~outer"}));
    EXPECT_FALSE(loop.scheduler.isRunning(h));
}

TEST(SequenceNested, InnerExceptionReachesTheOuter) {
    Log log;
    Loop loop;
    auto failing = []() -> Sequence {
        co_await engine::nextFrame();
        throw std::runtime_error("inner broke");
    };
    auto outer = [](Log& log, decltype(failing) failing) -> Sequence {
        try {
            co_await failing();
        } catch (const std::runtime_error& e) {
            log.push_back(e.what());
        }
        co_await failing();  // this one escapes
        log.push_back("never");
    };
    // Must exist before the failing sequence runs, or its message would be missed.
    engine::LogCapture capture;
    loop.scheduler.start(outer(log, failing), 4, "jump");
    // Frame 1 throws the exception the outer catches, frame 2 the one that escapes and ends the
    // sequence, and frame 3 is spare.
    loop.steps(3);
    EXPECT_EQ(log, (Log{"inner broke"}));
    // Two exceptions were thrown but only the escaped one is logged; the caught one is the outer's
    // own business.
    EXPECT_EQ(capture.count("inner broke"), 1);
    EXPECT_TRUE(capture.contains("\"jump\""));
    EXPECT_EQ(loop.scheduler.runningCount(), 0u);
}

// --- Exceptions ---

TEST(Sequence, ExceptionEndsOnlyThatSequenceAndIsLogged) {
    Log log;
    Loop loop;
    // Throws either before the first wait, while start is still on the stack, or after it, during
    // a resume.
    auto thrower = [](bool atOnce) -> Sequence {
        if (atOnce) throw std::runtime_error("broke at once");
        co_await engine::nextFrame();
        throw std::runtime_error("broke later");
    };
    engine::LogCapture capture;
    // The exception must not leave start. It is logged, and the caller gets an empty handle as for
    // a sequence that finished at once.
    EXPECT_FALSE(loop.scheduler.start(thrower(true), 1, "first"));
    SequenceHandle later = loop.scheduler.start(thrower(false), 1, "second");
    loop.scheduler.start(everyFrame(log, "bystander"), 2);
    loop.steps(2);
    EXPECT_TRUE(capture.contains("broke at once"));
    EXPECT_TRUE(capture.contains("broke later"));
    EXPECT_TRUE(capture.contains("\"second\""));
    EXPECT_FALSE(loop.scheduler.isRunning(later));
    EXPECT_EQ(loop.scheduler.runningCount(), 1u);
    // One entry from start and one from each of the two frames, so the neighbour missed no turn.
    EXPECT_EQ(log, (Log{"bystander", "bystander", "bystander"}));
}

}  // namespace
