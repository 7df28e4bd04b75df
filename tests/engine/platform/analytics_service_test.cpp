// The on-device event table: events come back with their time and parameters from a fresh
// connection (committed), the oldest go first past the cap, a damaged file is moved aside, and
// nothing ever opens a network socket.
#include "engine/platform/analytics_service.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/runtime/engine.hpp"

namespace {
namespace fs = std::filesystem;
using engine::LocalAnalyticsService;

class AnalyticsServiceTest : public ::testing::Test {
protected:
    AnalyticsServiceTest() {
        dir = fs::temp_directory_path() / ("wobble-events-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "events.db").string();
    }
    ~AnalyticsServiceTest() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

// How many sockets this process has open (Linux), to show that recording sends nothing.
int openSockets() {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        const auto target = fs::read_symlink(entry.path(), ec);
        if (!ec && target.string().starts_with("socket:")) ++n;
    }
    return n;
}

TEST_F(AnalyticsServiceTest, EventsAreCommittedWithTimeAndParametersAndReadBackByAnotherConnection) {
    auto service = LocalAnalyticsService::open(path);
    std::int64_t now = 1'000'000;
    service->setClock([&now] { return now; });
    service->logEvent("minigame", {{"name", "MgDino"}, {"time-MgDino", 15}});
    now += 86400;
    service->moveClock(60);
    service->logEvent("funnel", {{"step", "café"}});
    service->logEvent("odd", 7);  // not an object: kept under "value"

    // A second connection while the first is still open: what logEvent returned from is on disk.
    auto reader = LocalAnalyticsService::open(path);
    const auto events = reader->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "minigame");
    EXPECT_EQ(events[0].time, 1'000'000);
    EXPECT_EQ(events[0].params["time-MgDino"], 15);
    EXPECT_EQ(events[1].time, 1'000'000 + 86400 + 60);
    EXPECT_EQ(events[1].params["step"], "café");
    EXPECT_EQ(events[2].params["value"], 7);
    EXPECT_EQ(reader->events(1'000'001).size(), 2u);
    EXPECT_EQ(reader->events(0, "funnel").size(), 1u);
    EXPECT_EQ(reader->events(0, "x' OR 1=1 --").size(), 0u);
}

TEST_F(AnalyticsServiceTest, TheCapDropsTheOldestFirstAndHoldsAcrossReopening) {
    {
        auto service = LocalAnalyticsService::open(path, 3);
        for (int i = 0; i < 5; ++i) service->logEvent("e", {{"i", i}});
        EXPECT_EQ(service->size(), 3);
    }
    auto service = LocalAnalyticsService::open(path, 3);
    service->logEvent("e", {{"i", 5}});
    const auto events = service->events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].params["i"], 3);
    EXPECT_EQ(events[2].params["i"], 5);
}

TEST_F(AnalyticsServiceTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
    { std::ofstream(path, std::ios::binary) << "this is not a database, just some bytes to fill a page"; }
    engine::log::clearHistory();
    auto service = LocalAnalyticsService::open(path);
    EXPECT_EQ(service->path(), path);
    service->logEvent("e");
    EXPECT_EQ(service->size(), 1);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("events.db.damaged-")) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(AnalyticsServiceTest, RecordingMakesNoConnection) {
    const int before = openSockets();
    {
        // The whole engine as the game runs it: its analytics service writes beside the settings.
        engine::Engine eng;
        engine::EngineConfig cfg;
        cfg.settingsPath = (dir / "settings.db").string();
        std::string error;
        ASSERT_TRUE(eng.init(cfg, error)) << error;
        auto* analytics = eng.world().service<engine::AnalyticsService>();
        ASSERT_NE(analytics, nullptr);
        for (int i = 0; i < 50; ++i) analytics->logEvent("minigame", {{"name", "MgTnt"}, {"time-MgTnt", i}});
        EXPECT_EQ(openSockets(), before);
        EXPECT_EQ(eng.world().counters().get("analytics:minigame"), 50);
        EXPECT_TRUE(fs::exists(dir / "events.db"));
    }
    EXPECT_EQ(openSockets(), before);
}

}  // namespace
