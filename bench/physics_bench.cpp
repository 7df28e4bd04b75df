// Physics with 500 colliders: a point query (the game's tap hit test), and one fixed step with
// its contact dispatch while a third of the colliders are moved by game code every step.
#include <benchmark/benchmark.h>

#include <memory>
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

// 200 static boxes (a quarter of them triggers), 150 kinematic trigger circles moved through
// them by their transforms, and 150 dynamic circles falling onto them.
struct Scene500 {
    World world;
    std::vector<GameObject*> movers;
    long hits = 0;

    Scene500() {
        world.makeCurrent();
        PhysicsService::install(world);
        for (int i = 0; i < 200; ++i) {
            GameObject* g = world.createObject("box");
            g->transform().setPosition({static_cast<float>(i % 20) * 1.5f, static_cast<float>(i / 20) * 1.5f, 0});
            auto* c = g->addComponent<BoxCollider2D>();
            c->setIsTrigger(i % 4 == 0);
            g->addComponent<Counter>()->hits = &hits;
        }
        for (int i = 0; i < 150; ++i) {
            GameObject* g = world.createObject("mover");
            g->transform().setPosition({static_cast<float>(i % 15) * 2.f, static_cast<float>(i / 15) * 1.5f, 0});
            g->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
            auto* c = g->addComponent<CircleCollider2D>();
            c->setRadius(0.4f);
            c->setIsTrigger(true);
            g->addComponent<Counter>()->hits = &hits;
            movers.push_back(g);
        }
        for (int i = 0; i < 150; ++i) {
            GameObject* g = world.createObject("faller");
            g->transform().setPosition({static_cast<float>(i % 15) * 2.f + 0.7f, 16.f + static_cast<float>(i / 15), 0});
            g->addComponent<Rigidbody2D>();
            g->addComponent<CircleCollider2D>()->setRadius(0.3f);
            g->addComponent<Counter>()->hits = &hits;
        }
        PhysicsService::of(world)->step(0.02f);
    }
};

void BM_PhysicsPointQuery500(benchmark::State& state) {
    Scene500 s;
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Physics2D::overlapPoint(s.world, {x, 4.5f}));
        x = x > 28 ? 0 : x + 0.37f;
    }
}
BENCHMARK(BM_PhysicsPointQuery500);

void BM_PhysicsStep500(benchmark::State& state) {
    Scene500 s;
    PhysicsService& physics = *PhysicsService::of(s.world);
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        const float dx = (static_cast<int>(t * 10) % 20 < 10 ? 0.03f : -0.03f);
        for (GameObject* g : s.movers) g->transform().setPosition(g->transform().position() + Vec3(dx, 0, 0));
        physics.step(0.02f);
    }
    state.counters["pairs"] = static_cast<double>(physics.pairCount());
    state.counters["callbacks/step"] =
        benchmark::Counter(static_cast<double>(s.hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStep500);

}  // namespace
