// Play analytics: one committed event on a full table (the insert and the trim of the oldest),
// and what the parents' corner reads when it opens over a full table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/platform/analytics_service.hpp"
#include "game/parental/parents_corner.hpp"

namespace {

class TempEvents {
public:
    TempEvents() : path_("/tmp/wobble-events-bench-" + std::to_string(getpid()) + ".db") {
        std::filesystem::remove(path_);
        service_ = engine::LocalAnalyticsService::open(path_);
        service_->setClock([this] { return now_; });
        const char* games[] = {"MgPetWhack", "MgDino", "MgTnt", "MgPetDuck"};
        for (std::int64_t i = 0; i < service_->cap(); ++i) {
            now_ += 120;  // a visit every two minutes: the full table spans about a week
            const std::string game = games[i % 4];
            service_->logEvent("minigame", {{"name", game}, {"time-" + game, 60 + i % 300}});
        }
    }
    ~TempEvents() {
        service_.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    engine::LocalAnalyticsService& get() { return *service_; }

private:
    std::string path_;
    std::int64_t now_ = 1767787200;
    std::unique_ptr<engine::LocalAnalyticsService> service_;
};

void BM_AnalyticsLogEventAtCap(benchmark::State& state) {
    TempEvents events;
    int t = 0;
    for (auto _ : state) events.get().logEvent("minigame", {{"name", "MgDino"}, {"time-MgDino", ++t}});
}
BENCHMARK(BM_AnalyticsLogEventAtCap);

void BM_ParentsCornerReadsAFullTable(benchmark::State& state) {
    TempEvents events;
    const std::vector<std::string> games = {"MgPetWhack", "MgPetDuck", "MgDino", "MgPetPick", "MgTnt",
                                            "MgPrincessClimber", "MgPrincessLumberJack"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Model::playSecondsByDay(events.get(), games));
        benchmark::DoNotOptimize(Model::coinsEarned(events.get()));
    }
}
BENCHMARK(BM_ParentsCornerReadsAFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
