// Physics at 250 to 2000 colliders laid out at the same density (the grid widens with the
// count, so contact pairs grow linearly): one fixed step with its contact dispatch while 30 % of
// the colliders are moved by game code every step, and a point query (the game's tap hit test)
// with nothing moved since the last one and with one body moved before each query. Per-collider
// cost should stay flat as the count grows, and a query should not pay for what did not move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics_service.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace {

using namespace engine;

class Counter : public Behaviour {
public:
    long* hits = nullptr;
    void onTriggerEnter(Collider2D&) override { ++*hits; }
    void onTriggerStay(Collider2D&) override { ++*hits; }
    void onTriggerExit(Collider2D&) override { ++*hits; }
    void onCollisionEnter(Collision2D&) override { ++*hits; }
};

// Per 500 colliders: 200 static boxes (a quarter of them triggers), 150 kinematic trigger
// circles moved through them by their transforms, and 150 dynamic circles falling onto them;
// a wall at each end keeps the fallers at the edges from rolling off and falling for ever.
// Each block of 250 is five rows of 20 boxes, 15 movers and 15 fallers, so every size has
// whole columns at the same spacing (with ten rows a block of 250 had seven and a half).
struct PhysicsScene {
    World world;
    std::vector<GameObject*> movers, fallers;
    int colliders = 0;
    long hits = 0;
    float width = 0;

    explicit PhysicsScene(int count) {
        const int k = std::max(1, count / 250);  // blocks of 250 side by side
        const int boxCols = 20 * k, moverCols = 15 * k;
        width = static_cast<float>(boxCols) * 1.5f;
        world.makeCurrent();
        PhysicsService::install(world);
        for (int i = 0; i < 100 * k; ++i) {
            GameObject* g = world.createObject("box");
            g->transform().setPosition({static_cast<float>(i % boxCols) * 1.5f, static_cast<float>(i / boxCols) * 1.5f, 0});
            auto* c = g->addComponent<BoxCollider2D>();
            // Every fourth box a trigger, shifted by two each row, so no column is triggers all
            // the way down for fallers to drop through.
            c->setIsTrigger((i % boxCols + 2 * (i / boxCols)) % 4 == 0);
            g->addComponent<Counter>()->hits = &hits;
        }
        for (int i = 0; i < 75 * k; ++i) {
            GameObject* g = world.createObject("mover");
            g->transform().setPosition({static_cast<float>(i % moverCols) * 2.f, static_cast<float>(i / moverCols) * 1.5f, 0});
            g->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
            auto* c = g->addComponent<CircleCollider2D>();
            c->setRadius(0.4f);
            c->setIsTrigger(true);
            g->addComponent<Counter>()->hits = &hits;
            movers.push_back(g);
        }
        for (int i = 0; i < 75 * k; ++i) {
            GameObject* g = world.createObject("faller");
            g->transform().setPosition(
                {static_cast<float>(i % moverCols) * 2.f + 0.7f, 8.f + static_cast<float>(i / moverCols), 0});
            g->addComponent<Rigidbody2D>();
            g->addComponent<CircleCollider2D>()->setRadius(0.3f);
            g->addComponent<Counter>()->hits = &hits;
            fallers.push_back(g);
        }
        for (const float x : {-1.5f, width}) {
            GameObject* g = world.createObject("wall");
            g->transform().setPosition({x, 8.f, 0});
            g->addComponent<BoxCollider2D>()->setSize({1.f, 24.f});
        }
        colliders = 250 * k + 2;
        // Played until every faller has come to rest (a pile falls asleep as one, seconds in):
        // the benchmark runs more steps for smaller scenes, so a size measured while its fallers
        // still tumble would count more of that costly start than another size.
        for (int i = 0; i < 3000 && !settled(); ++i) step();
    }

    bool settled() const {
        return std::all_of(fallers.begin(), fallers.end(),
                           [](GameObject* g) { return g->getComponent<Rigidbody2D>()->isSleeping(); });
    }

    void step() {
        t += 0.02f;
        const float dx = (static_cast<int>(t * 10) % 20 < 10 ? 0.03f : -0.03f);
        for (GameObject* g : movers) g->transform().setPosition(g->transform().position() + Vec3(dx, 0, 0));
        PhysicsService::of(world)->step(0.02f);
    }
    float t = 0;
};

void perCollider(benchmark::State& state, int colliders) {
    state.counters["per_collider"] = benchmark::Counter(static_cast<double>(state.iterations()) * colliders,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStep(benchmark::State& state) {
    PhysicsScene s(static_cast<int>(state.range(0)));
    PhysicsService& physics = *PhysicsService::of(s.world);
    const long before = s.hits;
    for (auto _ : state) s.step();
    state.counters["pairs"] = static_cast<double>(physics.pairCount());
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(s.hits - before), benchmark::Counter::kAvgIterations);
    state.counters["settled"] = s.settled() ? 1 : 0;
    perCollider(state, s.colliders);
}
BENCHMARK(BM_PhysicsStep)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Every size in one process, stepped in turns, one whole swing of the movers (100 steps) a turn:
// on a loud machine a noisy spell then falls on all sizes alike, and the cheapest turn of each
// size is the one least disturbed. Reports that per size and the ratio of 2000 to 250, the
// figure that should stay within 1.3 (separate runs of BM_PhysicsStep swing by more than that).
void BM_PhysicsStepInTurns(benchmark::State& state) {
    constexpr std::array sizes{250, 500, 1000, 2000};
    constexpr int stepsPerTurn = 100;  // the movers' period: 2 s of 0.02 s steps
    std::vector<std::unique_ptr<PhysicsScene>> scenes;
    for (const int n : sizes) scenes.push_back(std::make_unique<PhysicsScene>(n));
    std::array<double, sizes.size()> best;
    best.fill(1e300);
    for (auto _ : state) {
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < stepsPerTurn; ++k) scenes[i]->step();
            const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
            best[i] = std::min(best[i], spent.count() / (stepsPerTurn * scenes[i]->colliders));
        }
    }
    for (std::size_t i = 0; i < sizes.size(); ++i)
        state.counters["ns/collider@" + std::to_string(sizes[i])] = best[i];
    state.counters["2000:250"] = best.back() / best.front();
}
BENCHMARK(BM_PhysicsStepInTurns)->Unit(benchmark::kMillisecond)->Iterations(30);

// Nothing moves between queries.
void BM_PhysicsPointQuery(benchmark::State& state) {
    PhysicsScene s(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics2D::overlapPoint(s.world, {x, 4.5f}));
        x = x > s.width ? 0 : x + 0.37f;
    }
}
BENCHMARK(BM_PhysicsPointQuery)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000);

// One kinematic body moves before every query (a dragged item); the rest stand still.
void BM_PhysicsPointQueryOneMoved(benchmark::State& state) {
    PhysicsScene s(static_cast<int>(state.range(0)));
    Transform& moved = s.movers.front()->transform();
    float x = 0;
    for (auto _ : state) {
        moved.setPosition({x, 1.f, 0.f});
        benchmark::DoNotOptimize(Physics2D::overlapPoint(s.world, {x, 4.5f}));
        x = x > s.width ? 0 : x + 0.37f;
    }
}
BENCHMARK(BM_PhysicsPointQueryOneMoved)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000);

}  // namespace
