/*
 * Publishes the bathroom's pool through a static reference and makes its copies once, whoever asks
 * first. Both start() and current() go through ensureSetUp, so they may run in either order.
 */
#include "game/home/bathroom/wash_object_pooling.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

engine::Ref<WashObjectPooling> WashObjectPooling::washObjectPooling;

void WashObjectPooling::awake() { washObjectPooling = this; }

void WashObjectPooling::start() { ensureSetUp(); }

void WashObjectPooling::ensureSetUp() {
    if (setUp_) return;
    // Set before SetUp runs, so a call arriving during the set-up returns at once instead of
    // making a second batch.
    setUp_ = true;
    SetUp();
}

WashObjectPooling* WashObjectPooling::current() {
    WashObjectPooling* pool = washObjectPooling.get();
    if (!pool) {
        // The bathroom may start hidden in the carousel: its pool has not woken yet.
        engine::World* w = engine::World::current();
        pool = w ? w->findObjectOfType<WashObjectPooling>(true) : nullptr;
        if (!pool) return nullptr;
        washObjectPooling = pool;
    }
    pool->ensureSetUp();
    return pool;
}

// Walking pools rather than the dictionary keeps the order of the pool list. Tags without an entry
// are skipped, so only copies that already exist get the callback.
void WashObjectPooling::setDisableCallback(WashElement::DisableCallback callback) {
    for (const Pool& pool : pools) {
        auto it = poolDictionary.find(pool.tag);
        if (it == poolDictionary.end()) continue;
        for (const auto& ref : it->second)
            if (engine::GameObject* g = ref.get())
                if (auto* e = g->getComponent<WashElement>()) e->disableCallback = callback;
    }
}

void registerWashObjectPooling(engine::TypeRegistry& r) {
    r.add<WashObjectPooling>("WashObjectPooling")
        .base<ObjectPooling>()
        .staticField("washObjectPooling", &WashObjectPooling::washObjectPooling)
        .property<bool>("setUp", [](const WashObjectPooling& p) { return p.setUp_; }, nullptr);
}
