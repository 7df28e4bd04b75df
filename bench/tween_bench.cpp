// Cost of stepping many running tweens for one frame: our position tweens on transforms, our
// float tweens through a getter and a setter, and, for scale, the same number of plain float
// tweens and three-float tweens stepped by tweeny (a header-only library used here only).
#include <benchmark/benchmark.h>

#include <tweeny/tweeny.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_service.hpp"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kLongTime = 1e6f;  // seconds: the tweens keep running for the whole benchmark

void perTween(benchmark::State& state, int count) {
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TweenPositions(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    engine::World world;
    world.makeCurrent();
    engine::TweenService& service = engine::TweenService::of(world);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* g = world.createObject("o");
        engine::tween::move(g->transform(), {static_cast<float>(i % 100), 5.f, 0.f}, kLongTime)
            .setEase(engine::Ease::Linear);
    }
    for (auto _ : state) service.step(kFrame, kFrame);
    perTween(state, count);
}
BENCHMARK(BM_TweenPositions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_TweenFloats(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    engine::World world;
    world.makeCurrent();
    engine::TweenService& service = engine::TweenService::of(world);
    std::vector<float> values(static_cast<std::size_t>(count), 0.f);
    for (auto& v : values)
        engine::tween::to(nullptr, [&v] { return v; }, [&v](float x) { v = x; }, 1.f, kLongTime)
            .setEase(engine::Ease::Linear);
    for (auto _ : state) service.step(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    perTween(state, count);
}
BENCHMARK(BM_TweenFloats)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_TweenyFloats(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tweens.push_back(tweeny::from(0.f).to(1.f).during(1000000000u).via(tweeny::easing::linear));
    float sum = 0;
    for (auto _ : state) {
        for (auto& t : tweens) sum += t.step(16);  // milliseconds, as tweeny counts
    }
    benchmark::DoNotOptimize(sum);
    perTween(state, count);
}
BENCHMARK(BM_TweenyFloats)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The pair of BM_TweenPositions: three floats per tween, written back to plain positions.
void BM_TweenyPositions(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<tweeny::tween<float, float, float>> tweens;
    std::vector<engine::Vec3> positions(static_cast<std::size_t>(count));
    tweens.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        tweens.push_back(tweeny::from(0.f, 0.f, 0.f)
                             .to(static_cast<float>(i % 100), 5.f, 0.f)
                             .during(1000000000u)
                             .via(tweeny::easing::linear));
    for (auto _ : state) {
        for (std::size_t i = 0; i < tweens.size(); ++i) {
            const auto v = tweens[i].step(16);
            positions[i] = {std::get<0>(v), std::get<1>(v), std::get<2>(v)};
        }
    }
    benchmark::DoNotOptimize(positions.data());
    perTween(state, count);
}
BENCHMARK(BM_TweenyPositions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
