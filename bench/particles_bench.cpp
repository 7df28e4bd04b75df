// Cost of one frame of a particle system holding 1000 particles: the simulation step
// (ageing, gravity, emission of the replacements), and the drawing into a render context.
#include <benchmark/benchmark.h>

#include "engine/anim/particle_system.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_renderer.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/texture_cache.hpp"

namespace {

constexpr float kFrame = 1.f / 60.f;

// Looping at 1000 a second with lifetimes of one second: a steady 1000 alive.
engine::ParticleSystem* thousand(engine::World& world, engine::ParticleSpace space) {
    engine::GameObject* g = world.createObject("Fx");
    auto* p = g->addComponent<engine::ParticleSystem>();
    p->sprite = "";
    p->looping = true;
    p->rate = 1000;
    p->maxParticles = 1000;
    p->lifetime = {1, 1};
    p->startSpeed = {1, 3};
    p->rotationSpeed = {-90, 90};
    p->gravity = {0, -9.8f};
    p->shape = engine::ParticleShape::Circle;
    p->simulationSpace = space;
    p->sizeOverLife = {0, 1, 1, 0};
    p->play();
    for (int i = 0; i < 90; ++i) p->simulate(kFrame);
    return p;
}

void BM_Particles1000Update(benchmark::State& state) {
    engine::World world;
    world.makeCurrent();
    engine::ParticleSystem* p = thousand(world, static_cast<engine::ParticleSpace>(state.range(0)));
    for (auto _ : state) {
        p->simulate(kFrame);
        benchmark::DoNotOptimize(p->particles().data());
    }
    state.counters["particles"] = p->particleCount();
    state.counters["per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * p->particleCount(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Particles1000Update)->Arg(0)->Arg(1)->ArgNames({"world_space"});

// Building the quads of 1000 particles; each is about a pixel here, so rasterising adds little.
void BM_Particles1000Draw(benchmark::State& state) {
    engine::World world;
    world.makeCurrent();
    engine::ParticleSystem* p = thousand(world, engine::ParticleSpace::Local);
    engine::TextureCache textures;
    engine::HeadlessRenderer renderer(64, 64);
    for (auto _ : state) {
        engine::RenderContext context(renderer, textures, nullptr, {0, 0, 64, 64}, engine::Mat4(1.f));
        p->draw(context);
        benchmark::DoNotOptimize(context.drawCalls());
    }
    state.counters["particles"] = p->particleCount();
}
BENCHMARK(BM_Particles1000Draw);

}  // namespace
