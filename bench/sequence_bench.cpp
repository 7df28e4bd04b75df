// Cost of resuming many sequences that each wait one frame at a time.
#include <benchmark/benchmark.h>

#include "engine/sequence/sequence.hpp"

namespace {

// Times a scheduler that resumes many endless coroutines, each adding one to a shared counter and
// then waiting for the next frame. Every timed pass announces a frame, sets the clock, then
// resumes the Update phase.
engine::Sequence spinner(long& counter) {
    for (;;) {
        ++counter;
        co_await engine::nextFrame();
    }
}

void BM_SequenceNextFrame(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    engine::SequenceScheduler scheduler;
    // The coroutines hold this by reference, so it must outlive their last resume.
    long counter = 0;
    for (int i = 0; i < count; ++i) scheduler.start(spinner(counter), static_cast<std::uint64_t>(i % 50));
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        scheduler.beginFrame(frame);
        // Time comes from the frame number, not the wall clock: frame 90 is 1.5 s.
        scheduler.setClock(static_cast<double>(frame) / 60.0, static_cast<double>(frame) / 60.0);
        scheduler.resume(engine::SequencePhase::Update);
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * count);
    // ns per sequence per frame
    state.counters["ns_per_seq"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceNextFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
