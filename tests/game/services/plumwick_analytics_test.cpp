// Play analytics: the launch resets and the menu tag, the seconds of a visit (truncated), a
// visit recorded once and only for a game that was started, and the funnel sent in order and
// at most once across runs.
#include "game/services/plumwick_analytics.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/analytics_service.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/game_types.hpp"
#include "game/services/analytics_sequence.hpp"
#include "support/engine_fixture.hpp"

namespace {

class AnalyticsTest : public testing_support::EngineFixture {
protected:
    AnalyticsTest() {
        game::registerGameTypes();
        world().scenes().registerScene("Home", [](engine::World&, engine::Scene&, std::string&) { return true; });
        world().scenes().loadSceneNow("Home");
    }
    ~AnalyticsTest() override { PlumwickAnalytics::productName = "Wobble"; }
    engine::AnalyticsService& analytics() { return *world().service<engine::AnalyticsService>(); }
    PlumwickAnalytics* make() {
        PlumwickAnalytics::Init();
        frames(1);
        return PlumwickAnalytics::instance.get();
    }
    // Runs frames until the game clock reaches `t` (the frame time is fixed).
    void runUntil(float t) {
        while (world().time().time() + 1e-4f < t) frames(1);
    }
};

TEST_F(AnalyticsTest, LaunchResetsTheMenuKeysAndTagsTheProductName) {
    auto& s = world().settings();
    s.setFloat("MenuYPos", -340);
    s.setInt("ScrolledMenu", 1);
    s.setInt("PlayedMinigames", 4);
    PlumwickAnalytics::productName = "Happy Pet World";
    engine::log::clearHistory();
    PlumwickAnalytics* a = make();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->menu_orden_tag, "menu_order_happypetworld");
    EXPECT_TRUE(engine::log::historyContains("----------------------------*** menu_order_happypetworld"));
    EXPECT_EQ(s.getFloat("MenuYPos", 1), 0);
    EXPECT_EQ(s.getInt("ScrolledMenu", 1), 0);
    EXPECT_EQ(s.getInt("PlayedMinigames", 1), 0);
    // A second Init, or a copy placed in a later scene, is not a second launch.
    s.setInt("PlayedMinigames", 2);
    PlumwickAnalytics::Init();
    engine::GameObject* copy = world().createObject("Copy");
    copy->addComponent<PlumwickAnalytics>();
    frames(2);
    EXPECT_EQ(PlumwickAnalytics::instance.get(), a);
    EXPECT_EQ(s.getInt("PlayedMinigames", 0), 2);
    EXPECT_EQ(world().findObjectsOfType<PlumwickAnalytics>().size(), 1u);
}

TEST_F(AnalyticsTest, AVisitRecordsItsWholeSecondsOnceWithTheCoinsEarned) {
    PlumwickAnalytics* a = make();
    world().settings().setInt("coin", 40);
    runUntil(10.0f);
    a->SetPlayingGame("MgPetWhack", 10.0f);  // the menu passes the click's game time
    world().settings().setInt("coin", 47);
    runUntil(25.2f);
    EXPECT_EQ(a->SavePlayedTime(), 15);  // 25.2 - 9.7 = 15.5
    auto events = analytics().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "minigame");
    EXPECT_EQ(events[0].params, (engine::Json{{"name", "MgPetWhack"}, {"time-MgPetWhack", 15}}));
    EXPECT_EQ(events[1].name, "coins");
    EXPECT_EQ(events[1].params["coins"], 7);
    // The visit is over: leaving again, or leaving a game never started, records nothing.
    EXPECT_EQ(a->SavePlayedTime(), 0);
    EXPECT_EQ(analytics().size(), 2);
    EXPECT_EQ(world().counters().get("analytics:minigame"), 1);
}

TEST_F(AnalyticsTest, TheFunnelSendsOnlyTheNextStepAndRemembersIt) {
    world().settings().setInt("tutorial_step", 0);
    AnalyticsSequence funnel("tutorial", "tutorial_step");
    funnel.setEvents({"open", "feed", "wash"});
    EXPECT_EQ(funnel.state, 0);
    funnel.saveNextEvent(2);  // skips a step: nothing
    funnel.saveNextEvent(0);  // already sent: nothing
    EXPECT_EQ(analytics().size(), 0);
    funnel.saveNextEvent(std::string("feed"));
    EXPECT_EQ(funnel.state, 1);
    EXPECT_EQ(world().settings().getInt("tutorial_step", -1), 1);
    const auto events = analytics().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "tutorial");
    EXPECT_EQ(events[0].params, (engine::Json{{"tutorial_step", "feed"}}));

    // The next run starts where this one stopped; a new installation from the first step.
    AnalyticsSequence again("tutorial", "tutorial_step");
    again.setEvents({"open", "feed", "wash"});
    again.saveNextEvent(1);
    again.saveNextEvent(3);  // past the end
    EXPECT_EQ(analytics().size(), 1);
    world().settings().deleteKey("tutorial_step");
    AnalyticsSequence fresh("tutorial", "tutorial_step");
    fresh.setEvents({"open", "feed", "wash"});
    fresh.saveNextEvent(std::string("open"));
    EXPECT_EQ(fresh.state, 0);
    EXPECT_EQ(analytics().size(), 2);
}

}  // namespace
