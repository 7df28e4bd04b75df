// Settings store: one committed write, and one cached read (the game reads keys every frame).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/settings/settings_store.hpp"

namespace {

// A store file in /tmp, removed at the end; SQLite itself removes its WAL when the store closes.
class TempStore {
public:
    TempStore() : path_("/tmp/wobble-settings-bench-" + std::to_string(getpid()) + ".db") {
        std::filesystem::remove(path_);
        store_ = engine::SettingsStore::open(path_, nullptr);
    }
    ~TempStore() {
        store_.reset();
        std::filesystem::remove(path_);
    }
    engine::SettingsStore* get() { return store_.get(); }

private:
    std::string path_;
    std::unique_ptr<engine::SettingsStore> store_;
};

void BM_SettingsSetFloat(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) {
        state.SkipWithError("cannot open the settings store in /tmp");
        return;
    }
    float v = 0.f;
    for (auto _ : state) {
        temp.get()->setFloat("health", v);
        v += 0.5f;
    }
}
BENCHMARK(BM_SettingsSetFloat);

void BM_SettingsGetFloat(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) {
        state.SkipWithError("cannot open the settings store in /tmp");
        return;
    }
    // A realistic number of keys, so the lookup is not a one-element search.
    for (int i = 0; i < 64; ++i) temp.get()->setInt("key" + std::to_string(i), i);
    temp.get()->setFloat("health", 95.f);
    for (auto _ : state) benchmark::DoNotOptimize(temp.get()->getFloat("health"));
}
BENCHMARK(BM_SettingsGetFloat);

}  // namespace
