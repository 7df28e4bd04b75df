// Whack-a-unicorn on a small scene built in code: five holes, a pool of unicorns, dust and
// coins, a counter. Waves, taps, the speed-up rule, and the flying coin's road to the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/minigames/whack/coin_drop.hpp"
#include "game/minigames/whack/game_controller_whackamole_unicorn.hpp"
#include "game/minigames/whack/unicorn_whack.hpp"

namespace {

using MgPetWhack::CoinDrop;
using MgPetWhack::GameControllerWhackamoleUnicorn;
using MgPetWhack::UnicornWhack;
using MgPetWhack::UnicornWhackPool;

// Every test calls build() first: until then the pointers below are null, and unicornsUp() and
// coins() would dereference them.
class WhackTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the scene; `coins` in the wallet before it starts.
    GameControllerWhackamoleUnicorn* build(int coins = 0) {
        // The wallet has to be filled before the controller wakes, because the score starts from
        // the stored "coin" value.
        world().settings().setInt("coin", coins);
        engine::GameObject* protos = world().createObject("Prototypes");
        // Building under an inactive parent keeps the prototypes' components from waking before
        // their fields, such as the coin's TargetCoin, are set.
        protos->setActive(false);
        engine::GameObject* unicorn = world().createObject("Unicorn", &protos->transform());
        unicorn->setTag("Player");
        auto* box = unicorn->addComponent<engine::BoxCollider2D>();
        box->setSize({1.2f, 1.9f});
        box->setOffset({0, 0.95f});
        unicorn->addComponent<UnicornWhack>();
        engine::GameObject* dust = world().createObject("Dust", &protos->transform());
        counter = world().createObject("Counter");
        counter->transform().setPosition({7, 4, 0});
        counterText = counter->addComponent<engine::WorldText>();
        target = world().createObject("Target", &counter->transform());
        engine::GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setGravityScale(3);
        auto* drop = coin->addComponent<CoinDrop>();
        drop->TargetCoin = &target->transform();
        drop->velocityFollowPlayer = 15;
        // Each prototype is switched off by its own flag before the parent goes active again, so
        // none of them ever runs in the scene as a live unicorn or coin.
        for (engine::GameObject* p : {unicorn, dust, coin}) p->setActive(false);
        protos->setActive(true);

        parent = world().createObject("UnicornParent");
        engine::GameObject* g = world().createObject("Controller");
        // The controller object stays inactive until the pool, the counter text and all five holes
        // are assigned; activating it at the end wakes everything with complete references.
        g->setActive(false);
        pool = g->addComponent<UnicornWhackPool>();
        pool->objectParent = &parent->transform();
        pool->pools = {{"unicorn", unicorn, 6}, {"popup", dust, 6}, {"coin", coin, 4}};
        g->addComponent<TouchHandler>();
        auto* c = g->addComponent<GameControllerWhackamoleUnicorn>();
        c->scoreText = counterText;
        c->unicornParent = &parent->transform();
        // No two holes share the same x and y, so the pair identifies a hole when the wave test
        // collects them in a set.
        const engine::Vec2 holes[] = {{-5.5f, -3.1f}, {0, -3.1f}, {5.5f, -3.1f}, {-2.75f, -5.6f}, {2.75f, -5.6f}};
        for (engine::Vec2 h : holes) {
            engine::GameObject* hole = world().createObject("Hole");
            hole->transform().setPosition({h.x, h.y, 0});
            c->positions.push_back(&hole->transform());
        }
        g->setActive(true);
        return c;
    }
    // Finds unicorns by walking the children of the shared parent. Coins hang under the same
    // parent once they are back in the pool, so the component check is needed as well as the
    // active check.
    std::vector<UnicornWhack*> unicornsUp() const {
        std::vector<UnicornWhack*> out;
        for (int i = 0; i < parent->transform().childCount(); ++i) {
            engine::GameObject& g = parent->transform().child(i)->gameObject();
            if (g.activeInHierarchy())
                if (auto* u = g.getComponent<UnicornWhack>()) out.push_back(u);
        }
        return out;
    }
    /// The pool's coins (not the prototype).
    std::vector<CoinDrop*> coins() {
        // The list includes coins that are put away, which lets a test switch one on directly
        // without tapping a unicorn.
        std::vector<CoinDrop*> out;
        for (const auto& g : pool->poolDictionary["coin"]) out.push_back(g->getComponent<CoinDrop>());
        return out;
    }
    // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
    // is not cut short: 0.3 s gives 18 frames.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::GameObject* counter = nullptr;
    engine::GameObject* target = nullptr;
    engine::GameObject* parent = nullptr;
    engine::WorldText* counterText = nullptr;
    UnicornWhackPool* pool = nullptr;
};

TEST_F(WhackTest, TheCounterIsTheWalletAndEachCoinIsSavedAtOnce) {
    GameControllerWhackamoleUnicorn* c = build(41);
    EXPECT_EQ(c->score, 41);
    EXPECT_EQ(counterText->text(), "41");
    // Calling GetCoin directly leaves out the coin's flight, so the setting and the text are
    // checked with no frame in between.
    c->GetCoin();
    EXPECT_EQ(world().settings().getInt("coin"), 42);
    EXPECT_EQ(counterText->text(), "42");
    frames(4);
    EXPECT_GT(counter->transform().localScale().x, 1.05f);  // the pulse
    seconds(0.4f);
    EXPECT_FLOAT_EQ(counter->transform().localScale().x, 1.f);
}

// From 3.85 the value drops 0.15 for every five coins until 1.15. The next step gives 1.25 instead
// of 1.0, and from there it alternates between 1.1 and 1.25.
TEST_F(WhackTest, SpeedUpsFollowTheBalanceDownToTheFloorAndBounceThere) {
    // Entering with 9 coins, the very first coin is a multiple of five.
    GameControllerWhackamoleUnicorn* c = build(9);
    c->GetCoin();
    frames(1);
    EXPECT_FLOAT_EQ(c->secs, 3.85f);

    const float want[] = {3.7f, 3.55f, 3.4f, 3.25f, 3.1f, 2.95f, 2.8f, 2.65f, 2.5f, 2.35f, 2.2f, 2.05f, 1.9f,
                          1.75f, 1.6f, 1.45f, 1.3f, 1.15f, 1.25f, 1.1f, 1.25f, 1.1f};
    for (float w : want) {
        // Five coins arrive between two frames, so the score always stands on a multiple of five
        // when the frame runs: 10 becomes 15, then 20, up to 120.
        for (int i = 0; i < 5; ++i) c->GetCoin();
        frames(1);
        // A tolerance is used because repeated float subtraction gathers rounding error.
        EXPECT_NEAR(c->secs, w, 1e-4f) << "at " << c->score;
    }
}

TEST_F(WhackTest, WavesUseDistinctHolesAndWaitForTheLastUnicornToGo) {
    GameControllerWhackamoleUnicorn* c = build();
    frames(1);
    c->secs = 2.5f;  // long enough for a wave of five to be up at once
    bool sawAllFive = false;
    std::set<std::pair<float, float>> wave;  // the holes of the current wave
    int waves = 0;
    // The loop ends as soon as both goals are met; the limit of 5400 frames, 90 s of game time,
    // keeps a stalled controller from hanging the test.
    for (int f = 0; f < 60 * 90 && !(sawAllFive && waves >= 8); ++f) {
        // A snapshot from before the frame makes newcomers recognisable: they are up afterwards
        // but missing here.
        const std::vector<UnicornWhack*> before = unicornsUp();
        frames(1);
        for (UnicornWhack* u : unicornsUp()) {
            if (std::find(before.begin(), before.end(), u) != before.end()) continue;
            if (before.empty()) {  // a new wave starts only once every unicorn of the last one is gone
                wave.clear();
                ++waves;
            }
            // The hole is keyed by originPos because the current position changes while the
            // unicorn rises. The insert reports false when the hole is already in this wave.
            ASSERT_TRUE(wave.insert({u->originPos.x, u->originPos.y}).second) << "a hole used twice in wave " << waves;
            ASSERT_LE(wave.size(), 5u);
        }
        if (unicornsUp().size() == 5) sawAllFive = true;
    }
    EXPECT_TRUE(sawAllFive);
    EXPECT_GE(waves, 8);
}

TEST_F(WhackTest, ATappedUnicornStopsWhereItIsThenSinksAndGoesBackToThePool) {
    GameControllerWhackamoleUnicorn* c = build();
    frames(8);  // the first unicorn of the first wave is rising
    std::vector<UnicornWhack*> risen = unicornsUp();
    ASSERT_FALSE(risen.empty());
    UnicornWhack* u = risen.front();
    const float y = u->transform().position().y;
    // Both bounds keep 0.2 clear of the hole and of the top, so stopping here cannot be confused
    // with not having risen or having finished the rise.
    ASSERT_GT(y, u->originPos.y + 0.2f);
    ASSERT_LT(y, u->originPos.y + UnicornWhack::RISE - 0.2f);

    const engine::Vec3 p = u->transform().position();
    // The collider spans 0 to 1.9 above the unicorn's position, so a point one unit up falls near
    // its middle.
    down(1, {p.x, p.y + 1});
    frames(1);
    up(1, {p.x, p.y + 1});
    // 18 frames take the check past the 0.1 s freeze and well inside the stun, before any sinking
    // starts.
    seconds(0.3f);
    EXPECT_NEAR(u->transform().position().y, y, 0.02f);  // stunned where it was
    EXPECT_FALSE(u->collider2D->enabled());
    const engine::Vec3 hole = u->originPos;
    int framesToPool = 0;
    // The cap of 120 frames stops an endless wait, and reaching it would give 2 s, which the
    // timing check below rejects.
    while (u->gameObject().activeSelf() && framesToPool < 120) {
        frames(1);
        ++framesToPool;
    }
    EXPECT_NEAR(framesToPool / 60.f, 1.6f - 0.3f, 0.05f);  // 0.1 s frozen, 1 s stunned, 0.5 s sinking
    EXPECT_NEAR(u->transform().position().y, hole.y, 1e-3f);
    EXPECT_TRUE(u->collider2D->enabled());  // ready for its next rise
    (void)c;
}

// The height is read 0.7 s later, when one full rise is over and the unicorn still stands; a
// second rise in progress would give another height.
TEST_F(WhackTest, APooledUnicornRisesOnceOnItsFirstUse) {
    build();
    frames(2);
    ASSERT_FALSE(unicornsUp().empty());
    UnicornWhack* first = unicornsUp().front();
    seconds(0.7f);
    // Its own first run comes a frame after the wave showed it; it must not rise a second time.
    EXPECT_NEAR(first->transform().position().y, first->originPos.y + UnicornWhack::RISE, 1e-3f);
}

TEST_F(WhackTest, ATapOnNothingOrOnSomethingElseDoesNothing) {
    GameControllerWhackamoleUnicorn* c = build();
    solid("Rock", {8, -4});
    frames(2);
    // The two hit sounds are added together, so the comparison holds whichever of them a hit would
    // play.
    const int hits = world().counters().get("sound:hit1") + world().counters().get("sound:hit2");
    // The touches go straight to the controller: the first lands on a solid that is no unicorn,
    // the second on an empty spot.
    c->onTouchBegan(0, {8, -4});
    c->onTouchBegan(0, {-9, 5});
    EXPECT_EQ(world().counters().get("sound:hit1") + world().counters().get("sound:hit2"), hits);
    for (CoinDrop* d : coins()) EXPECT_FALSE(d->gameObject().activeSelf());
}

TEST_F(WhackTest, ACoinIsThrownUpSidewaysAtLeastTwoUnitsASecond) {
    build();
    frames(2);
    CoinDrop* d = coins().front();
    d->velocity = 0;  // r is then always 0, which throws to the left
    std::set<int> vertical;
    for (int i = 0; i < 60; ++i) {
        // Activation alone throws the coin: the velocity is read before any frame runs. Switching
        // it off again prepares a fresh throw for the next pass.
        d->gameObject().setActive(true);
        const engine::Vec2 v = d->rb->velocity();
        EXPECT_FLOAT_EQ(v.x, -2.f);
        EXPECT_EQ(v.y, std::floor(v.y));
        vertical.insert(static_cast<int>(v.y));
        d->gameObject().setActive(false);
    }
    // Equality proves both that nothing outside 15 to 19 occurs and that each value does occur.
    // With five equally likely values, 60 throws miss a given one about once in 650,000 runs.
    EXPECT_EQ(vertical, (std::set<int>{15, 16, 17, 18, 19}));
}

TEST_F(WhackTest, ACoinCloseEnoughWhenItTurnsIsCollectedInThatFrameWithoutHoming) {
    GameControllerWhackamoleUnicorn* c = build(3);
    frames(2);
    CoinDrop* d = coins().front();
    d->gameObject().getComponent<engine::Rigidbody2D>()->setConstraints(engine::RigidbodyConstraints2D::FreezeAll);  // the throw moves it nowhere
    // Coin and target are half a unit apart, and the frozen body keeps that distance until the
    // coin turns.
    d->transform().setPosition({1, 1, 0});
    target->transform().setPosition({1.5f, 1, 0});
    d->gameObject().setActive(true);
    frames(35);  // 0.583 s
    EXPECT_EQ(c->score, 3);
    // 37 frames are 0.617 s, so the coin is counted within two frames of the 0.583 s at which the
    // score was still 3.
    frames(2);
    EXPECT_EQ(c->score, 4);
    EXPECT_FALSE(d->rb->simulated());
    // A collected coin hangs under the target for now; it returns to the pool's parent later.
    EXPECT_EQ(d->transform().parent(), &target->transform());
}

TEST_F(WhackTest, TwoCoinsArrivingTogetherEachCountOnceAndGoBackToThePool) {
    GameControllerWhackamoleUnicorn* c = build(10);
    frames(2);
    std::vector<CoinDrop*> all = coins();
    ASSERT_GE(all.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        all[static_cast<std::size_t>(i)]->transform().setPosition({0, 0, 0});
        all[static_cast<std::size_t>(i)]->gameObject().setActive(true);
    }
    // Four seconds cover the throw, the flight to the counter and the return to the pool.
    seconds(4);
    // Starting from 10, a coin counted twice would give more than 12 and a lost one less.
    EXPECT_EQ(c->score, 12);
    EXPECT_EQ(world().settings().getInt("coin"), 12);
    for (int i = 0; i < 2; ++i) {
        CoinDrop* d = all[static_cast<std::size_t>(i)];
        EXPECT_FALSE(d->gameObject().activeSelf());
        EXPECT_EQ(d->transform().parent(), &parent->transform());
    }
}

TEST_F(WhackTest, ACoinPutAwayInFlightGivesNothingAndStartsAfreshNextTime) {
    GameControllerWhackamoleUnicorn* c = build(5);
    frames(2);
    CoinDrop* d = coins().front();
    d->gameObject().setActive(true);
    // After 0.8 s the coin has passed its turn, so it is put away while heading for the counter.
    seconds(0.8f);
    pool->DeactiveAll();
    // The long wait gives anything left over from the interrupted flight time to add a coin by
    // mistake.
    seconds(3);
    EXPECT_EQ(c->score, 5);
    d->transform().setPosition({0, 0, 0});
    d->gameObject().setActive(true);
    EXPECT_GT(d->rb->velocity().y, 14.f);  // thrown again
    seconds(4);
    EXPECT_EQ(c->score, 6);
}

}  // namespace
