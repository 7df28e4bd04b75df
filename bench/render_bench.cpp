// 2000 sprite-sized textured quads a frame at 1920x1080 through the headless renderer (our CPU
// rasteriser; present() draws what was recorded).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/platform/headless/headless_renderer.hpp"

namespace {

using engine::Vertex;

constexpr int kQuads = 2000;

// A round, soft-edged sprite: what most of the game's pictures look like.
std::vector<std::uint8_t> roundSprite(int n) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = 255, p[1] = 184, p[2] = 217;
            p[3] = static_cast<std::uint8_t>(d < 0.45f ? 255 : d < 0.5f ? (0.5f - d) / 0.05f * 255 : 0);
        }
    return px;
}

// Quads at fixed pseudo-random places (the same every run), optionally turned.
void buildQuads(std::vector<Vertex>& v, std::vector<int>& idx, float size, float angle) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.f;
    };
    const float c = std::cos(angle) * size / 2, s = std::sin(angle) * size / 2;
    const glm::vec2 corner[4] = {{-c + s, -s - c}, {c + s, s - c}, {c - s, s + c}, {-c - s, -s + c}};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < kQuads; ++q) {
        const glm::vec2 centre{next() * 1920, next() * 1080};
        const auto shade = static_cast<std::uint8_t>(155 + next() * 100);
        const int base = static_cast<int>(v.size());
        for (int i = 0; i < 4; ++i)
            v.push_back({centre.x + corner[i].x, centre.y + corner[i].y, shade, 255, 255, 255, uv[i].x, uv[i].y});
        for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
    }
}

// The sprite is 128 px: drawn at 128 it is copied 1:1 (sprites at the reference resolution), at 96 scaled.
void drawFrames(benchmark::State& state, float size, float angle, bool oneCallPerQuad) {
    engine::HeadlessRenderer r(1920, 1080);
    const auto sprite = roundSprite(128);
    const engine::TextureId tex = r.createTexture(128, 128, sprite.data(), false);
    std::vector<Vertex> v;
    std::vector<int> idx;
    buildQuads(v, idx, size, angle);
    const int local[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        r.beginFrame();
        r.clear({189, 232, 255, 255});
        if (oneCallPerQuad) {
            for (int q = 0; q < kQuads; ++q) r.drawGeometry(tex, &v[static_cast<std::size_t>(q) * 4], 4, local, 6);
        } else {
            r.drawGeometry(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
        }
        r.present();  // draws what was recorded: the frame is really drawn
    }
    state.counters["quads/s"] = benchmark::Counter(static_cast<double>(kQuads), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HeadlessQuads_Native_OneCallEach(benchmark::State& s) { drawFrames(s, 128, 0, true); }
void BM_HeadlessQuads_Native_OneBatch(benchmark::State& s) { drawFrames(s, 128, 0, false); }
void BM_HeadlessQuads_Scaled_OneBatch(benchmark::State& s) { drawFrames(s, 96, 0, false); }
void BM_HeadlessQuads_Rotated_OneBatch(benchmark::State& s) { drawFrames(s, 96, 0.5f, false); }
// Few pixels: what the renderer and SDL cost per quad apart from filling.
void BM_HeadlessQuads_Tiny_OneCallEach(benchmark::State& s) { drawFrames(s, 8, 0, true); }

BENCHMARK(BM_HeadlessQuads_Native_OneCallEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessQuads_Native_OneBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessQuads_Scaled_OneBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessQuads_Rotated_OneBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessQuads_Tiny_OneCallEach)->Unit(benchmark::kMillisecond);

}  // namespace
