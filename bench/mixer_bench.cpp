// Mixer cost with 32 voices, reported per voice per second of audio, and the cost of
// rendering the whole sound set and the music at start-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/clip_library.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/base/log.hpp"

namespace {

constexpr int kVoices = 32;
constexpr int kBlock = 1024;  // what the SDL device asks for at a time

void BM_Mixer32Voices(benchmark::State& state) {
    engine::Mixer mixer(engine::kDefaultSampleRate);
    engine::SoundDefinition def;
    def.name = "bench";
    engine::SynthLayer layer;
    layer.wave = engine::Wave::Triangle;
    layer.length = 1.0f;
    def.layers.push_back(layer);
    const auto clip = engine::synthesize(def);
    for (int i = 0; i < kVoices; ++i)  // uneven pitches so every voice interpolates
        mixer.play(clip, 0.2f, 0.75f + 0.0173f * static_cast<float>(i), true);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // CPU seconds spent per voice per second of audio (printed with an SI prefix, e.g. 20u = 20 µs).
    const double voiceSeconds =
        static_cast<double>(state.iterations()) * kVoices * kBlock / engine::kDefaultSampleRate;
    state.counters["cpu_per_voice_second"] =
        benchmark::Counter(voiceSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mixer32Voices);

void BM_RenderWholeSoundSet(benchmark::State& state) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        engine::ClipLibrary lib;
        lib.loadGameData(WOBBLE_DATA_DIR);
        lib.renderAll();
        benchmark::DoNotOptimize(lib.get("home"));
    }
}
BENCHMARK(BM_RenderWholeSoundSet)->Unit(benchmark::kMillisecond);

}  // namespace
