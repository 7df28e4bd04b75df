// Frame cost of a scene of 1000 behaviours, each with an update and a running timed sequence.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.hpp"
#include "engine/runtime/engine.hpp"

namespace {
class Busy : public engine::Behaviour {
public:
    float acc = 0;
    void update() override { acc += world().time().deltaTime(); }
    // Never finishes: it waits for the next frame over and over, so each behaviour costs one
    // resumed sequence per frame besides its update.
    engine::Sequence loop() {
        for (;;) co_await engine::nextFrame();
    }
};

void BM_FrameOf1000Behaviours(benchmark::State& state) {
    engine::Engine eng;
    std::string error;
    eng.init({}, error);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* b = eng.world().createObject("b" + std::to_string(i))->addComponent<Busy>();
        b->startSequence(b->loop());
    }
    // Lets the new objects and their sequences get going before the timing starts.
    eng.runFrames(2);
    for (auto _ : state) eng.frame(1.f / 60.f);
    // Time divided by behaviours and iterations, in seconds: a 500 microsecond frame of 1000
    // behaviours shows as 500n.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Behaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
