// House ads: results come after the delay and only through the main-thread queue, the failure
// rate decides loads, destroyed ads drop their events, and every request is recorded as
// child-directed.
#include "engine/platform/house_ad_service.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using engine::AdEvent;
using engine::AdEventKind;
using engine::AdFormat;

// Two cards with different ids and targets, so a test can tell which was served. Their order
// matters: the first load is expected to get whack and the second duck.
std::vector<engine::AdCreative> cards() {
    return {{"whack", "home/mg_petwhack", "ad_whack", "", "ad_play", "ad_label", "MgPetWhackLandscape"},
            {"duck", "home/mg_petduck", "ad_duck", "", "ad_play", "ad_label", "MgPetDuckLandscape"}};
}

struct Recorder {
    std::vector<AdEvent> events;
    // The listener captures this, so the recorder must stay where it is, and no event may be
    // handed over once it is gone.
    explicit Recorder(engine::AdService& s) {
        s.addListener([this](const AdEvent& e) { events.push_back(e); });
    }
};

TEST(HouseAdService, ResultsArriveAfterTheDelayOnlyThroughTheMainThreadQueue) {
    engine::HouseAdService s(cards(), 0.3f);
    Recorder r(s);
    const engine::AdId banner = s.load(AdFormat::Banner, "unit-b", {{"kids"}});
    // 0.2 s of the 0.3 s delay: running the queue this early must deliver nothing.
    s.advance(0.2f);
    s.runOnMainThread();
    EXPECT_TRUE(r.events.empty());
    EXPECT_FALSE(s.isLoaded(banner));
    // Brings the total to 0.3 s. The result is now due but still waits for the hand-over.
    s.advance(0.1f);
    EXPECT_TRUE(r.events.empty()) << "nothing reaches the game outside runOnMainThread";
    EXPECT_EQ(s.runOnMainThread(), 1);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].kind, AdEventKind::Loaded);
    EXPECT_EQ(r.events[0].ad, banner);
    ASSERT_NE(s.creative(banner), nullptr);
    EXPECT_EQ(s.creative(banner)->target, "MgPetWhackLandscape");

    // Show and close report through the queue too; the next load serves the next card.
    EXPECT_TRUE(s.show(banner));
    // Opening and Closed are both waiting before the next hand-over, which must deliver them in
    // the order they happened.
    s.close(banner);
    s.runOnMainThread();
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1].kind, AdEventKind::Opening);
    EXPECT_EQ(r.events[2].kind, AdEventKind::Closed);
    const engine::AdId next = s.load(AdFormat::Interstitial, "unit-i", {});
    s.advance(0.3f);
    s.runOnMainThread();
    ASSERT_NE(s.creative(next), nullptr);
    EXPECT_EQ(s.creative(next)->id, "duck");
}

TEST(HouseAdService, FailureRateEmptyInventoryAndDestroyedAds) {
    // The expected kind also settles what isLoaded and show must answer: true for Loaded, false
    // for FailedToLoad.
    struct Case {
        const char* name;
        float rate;
        bool withCards;
        AdEventKind expected;
    };
    for (const Case& c : {Case{"never fails", 0.f, true, AdEventKind::Loaded},
                          Case{"always fails", 1.f, true, AdEventKind::FailedToLoad},
                          Case{"above 1 clamps", 7.f, true, AdEventKind::FailedToLoad},
                          Case{"nothing to serve", 0.f, false, AdEventKind::FailedToLoad}}) {
        SCOPED_TRACE(c.name);
        engine::HouseAdService s(c.withCards ? cards() : std::vector<engine::AdCreative>{}, 0.f);
        s.setFailureRate(c.rate);
        Recorder r(s);
        const engine::AdId ad = s.load(AdFormat::Interstitial, "u", {});
        // With no delay, a step of zero seconds is enough to finish the load.
        s.advance(0.f);
        s.runOnMainThread();
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0].kind, c.expected);
        EXPECT_EQ(s.isLoaded(ad), c.expected == AdEventKind::Loaded);
        EXPECT_EQ(s.show(ad), c.expected == AdEventKind::Loaded);
    }
    // An ad destroyed before its result was handed over never reports.
    engine::HouseAdService s(cards(), 0.f);
    Recorder r(s);
    const engine::AdId ad = s.load(AdFormat::Banner, "u", {});
    s.advance(0.f);
    // The result is already due here, so destroying the ad has to silence an event that only waits
    // to be handed over.
    s.destroy(ad);
    s.runOnMainThread();
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(s.creative(ad), nullptr);
}

TEST(HouseAdService, EveryRequestIsRecordedChildDirectedWithTheTestDevices) {
    engine::HouseAdService s(cards());
    // Set before the loads, since the records are expected to carry these device ids.
    s.setRequestConfiguration({true, {"device-1"}});
    s.load(AdFormat::Banner, "unit-b", {{"kids"}});
    s.load(AdFormat::Interstitial, "unit-i", {});
    s.load(AdFormat::AppOpen, "unit-a", {});
    // Nothing was advanced or handed over: a request is recorded by load itself, whatever becomes
    // of the ad.
    ASSERT_EQ(s.requests().size(), 3u);
    for (const auto& r : s.requests()) {
        EXPECT_TRUE(r.childDirected) << r.adUnitId;
        EXPECT_EQ(r.testDeviceIds, std::vector<std::string>{"device-1"});
    }
    EXPECT_EQ(s.requests()[0].keywords, std::vector<std::string>{"kids"});
    EXPECT_EQ(s.requests()[1].format, AdFormat::Interstitial);
}

TEST(AdService, WorkPostedFromAnotherThreadRunsOnTheCallerOfRunOnMainThread) {
    engine::HouseAdService s(cards());
    std::thread::id ranOn;
    bool ready = false;
    std::thread sdk([&] { s.initialize([&] { ranOn = std::this_thread::get_id(), ready = true; }); });
    // Joining makes sure the callback has been posted, and orders the threads so that the plain
    // bool can be read without a race.
    sdk.join();
    // The callback is still waiting: it ran neither inside initialize nor on the other thread.
    EXPECT_FALSE(ready);
    EXPECT_EQ(s.runOnMainThread(), 1);
    EXPECT_TRUE(ready);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Work queued by queued work waits for the next hand-over instead of running in the same one.
    int runs = 0;
    // The lambda posts itself again by reference, so it needs a named std::function that lives
    // through both hand-overs.
    std::function<void()> again = [&] {
        ++runs;
        s.post(again);
    };
    s.post(again);
    // A queue drained until empty would never return here, because each run adds the next.
    // Returning 1 shows that only the work present at the start was taken.
    EXPECT_EQ(s.runOnMainThread(), 1);
    EXPECT_EQ(s.runOnMainThread(), 1);
    EXPECT_EQ(runs, 2);
}

}  // namespace
