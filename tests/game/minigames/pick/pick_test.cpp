// Rock picking on a small scene built in code: the controller with its pool of four rock
// templates and coins, the two counters, a coin target. Taps go through the real global
// dispatcher, so each reaches the controller twice, as in the game.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/pick/coin_drop.hpp"
#include "game/minigames/pick/game_controller_pick.hpp"
#include "game/minigames/pick/rock.hpp"

namespace {

using MgPetPick::CoinDrop;
using MgPetPick::Rock;

class PickTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the scene: every rock template takes `hits`; `coins` in the wallet before it
    /// starts; `rockTags` are the pool tags the rocks are set up under.
    GameControllerPick* build(int hits, int coins = 0, std::vector<std::string> rockTags = {"1", "2", "3", "4"}) {
        world().settings().setInt("coin", coins);
        engine::GameObject* protos = world().createObject("Prototypes");
        protos->setActive(false);
        std::vector<ObjectPooling::Pool> pools;
        for (std::size_t i = 0; i < rockTags.size(); ++i) {
            engine::GameObject* rock = world().createObject("Rock" + rockTags[i], &protos->transform());
            rock->addComponent<engine::SpriteRenderer>();
            rock->addComponent<Rock>()->PickToBreak = hits;
            world().createObject("Crack", &rock->transform())->addComponent<engine::SpriteRenderer>();
            engine::GameObject* gems = world().createObject("Gems", &rock->transform());
            world().createObject("CoinPoint", &gems->transform())->transform().setLocalPosition({0, 1, 0});
            gems->setActive(false);
            rock->setActive(false);
            pools.push_back({rockTags[i], rock, 1});
        }
        coinCounter = world().createObject("CoinCounter");
        coinCounter->transform().setPosition({7, 4, 0});
        coinText = coinCounter->addComponent<engine::WorldText>();
        target = world().createObject("Target");
        target->transform().setPosition({6, 4, 0});
        rockCounter = world().createObject("RockCounter");
        rockText = rockCounter->addComponent<engine::WorldText>();
        engine::GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setGravityScale(4);
        auto* drop = coin->addComponent<CoinDrop>();
        drop->TargetCoin = &target->transform();
        drop->velocityFollowPlayer = 15;
        coin->setActive(false);
        pools.push_back({"coin", coin, 6});
        protos->setActive(true);

        engine::GameObject* g = world().createObject("Controller");
        g->setActive(false);
        pool = g->addComponent<ObjectPooling>();
        pool->pools = pools;
        auto* c = g->addComponent<GameControllerPick>();
        c->textCounter = rockText;
        c->textCountCoins = coinText;
        g->setActive(true);
        return c;
    }

    void seconds(float s) { frames(static_cast<int>(std::lround(s * 60.f))); }
    /// A touch anywhere: down, and up two frames later (3 frames in all, as QA's tap).
    void tap() {
        down(1, {-3, -2});
        frames(2);
        up(1, {-3, -2});
        frames(1);
    }
    /// The hits the current rock has taken (-1 when there is none).
    int hits(GameControllerPick* c) const { return c->currentRock ? c->currentRock->curretPick : -1; }
    std::vector<CoinDrop*> coinsOut() {
        std::vector<CoinDrop*> out;
        for (const auto& g : pool->poolDictionary["coin"])
            if (g->activeInHierarchy()) out.push_back(g->getComponent<CoinDrop>());
        return out;
    }

    engine::GameObject* coinCounter = nullptr;
    engine::GameObject* rockCounter = nullptr;
    engine::GameObject* target = nullptr;
    engine::WorldText* coinText = nullptr;
    engine::WorldText* rockText = nullptr;
    ObjectPooling* pool = nullptr;
};

TEST_F(PickTest, TheFirstRockGrowsAfterATenthAndTakesSwingsOnceItHasGrown) {
    GameControllerPick* c = build(10, 37);
    EXPECT_EQ(GameControllerPick::instance.get(), c);
    EXPECT_EQ(rockText->text(), "00");
    EXPECT_EQ(coinText->text(), "37");
    EXPECT_FALSE(c->CanPick);
    EXPECT_EQ(hits(c), -1);
    seconds(0.15f);
    ASSERT_NE(c->currentRock.get(), nullptr);
    EXPECT_LT(c->currentRock->transform().localScale().x, 0.6f);  // still growing
    seconds(0.5f);
    EXPECT_TRUE(c->CanPick);
    EXPECT_FLOAT_EQ(c->currentRock->transform().localScale().x, 1.f);
    auto* crack = c->currentRock->transform().child(0)->gameObject().getComponent<engine::SpriteRenderer>();
    EXPECT_FLOAT_EQ(crack->color.a, 0.f);
    tap();
    EXPECT_EQ(hits(c), 1);
    EXPECT_FLOAT_EQ(crack->color.a, 0.1f);
}

TEST_F(PickTest, OneTapGivesTwoHitsSoARockBreaksOnTheHalfTap) {
    // Taps 0.6 s apart: the rock of n hits breaks on tap ceil(n / 2); with an odd n the last
    // tap's second hit finds no rock. The crack is fully opaque on the breaking hit.
    struct Case {
        int hits, tapsToBreak;
    };
    for (const Case k : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3}, Case{6, 3}}) {
        SCOPED_TRACE(k.hits);
        GameControllerPick* c = build(k.hits);
        seconds(0.7f);
        Rock* rock = c->currentRock.get();
        ASSERT_NE(rock, nullptr);
        int taps = 0;
        while (c->rockBreaks == 0 && taps < 10) {
            tap();
            ++taps;
            if (c->rockBreaks == 0) {
                seconds(0.25f);
                EXPECT_EQ(rock->curretPick, 2 * taps) << "two hits a tap, the second 0.2 s after the first";
                seconds(0.3f);
            }
        }
        EXPECT_EQ(taps, k.tapsToBreak);
        EXPECT_FALSE(rock->gameObject().activeSelf());
        EXPECT_EQ(rock->curretPick, k.hits);
        auto* crack = rock->transform().child(0)->gameObject().getComponent<engine::SpriteRenderer>();
        EXPECT_FLOAT_EQ(crack->color.a, 1.f);
        seconds(0.3f);
        EXPECT_EQ(c->rockBreaks, 1) << "no second hit lands on the next rock";
        seconds(0.4f);
        ASSERT_NE(c->currentRock.get(), nullptr);
        EXPECT_EQ(hits(c), 0);
        world().destroy(&c->gameObject());
        world().destroy(world().find("Prototypes"));
        frames(1);
    }
}

TEST_F(PickTest, TapsDuringASwingCollapseIntoOneAndStaleTapsAreForgotten) {
    GameControllerPick* c = build(50);
    // A tap while the first rock grows is kept for 0.25 s, then forgotten: no swing follows
    // when the rock has grown.
    seconds(0.3f);
    tap();
    EXPECT_TRUE(c->BufferInput);
    seconds(0.3f);
    EXPECT_FALSE(c->BufferInput);
    seconds(0.3f);
    EXPECT_EQ(hits(c), 0);

    // Ready: a tap gives its two hits; three more taps during the second swing give one swing.
    tap();
    EXPECT_EQ(hits(c), 1);
    seconds(0.17f);
    EXPECT_EQ(hits(c), 2);
    tap();
    tap();
    tap();
    EXPECT_EQ(hits(c), 2);
    seconds(1.f);
    EXPECT_EQ(hits(c), 3);
    EXPECT_FALSE(c->BufferInput);
    EXPECT_TRUE(c->CanPick);
}

TEST_F(PickTest, AHitTipsTheRockBackAndForthWithoutStoppingItsGrowth) {
    GameControllerPick* c = build(2);
    seconds(0.7f);
    tap();  // breaks the first rock with the tap's two hits
    seconds(0.3f);
    ASSERT_EQ(c->rockBreaks, 1);
    seconds(0.4f);  // the next rock appears 0.5 s after the break and takes swings at once
    Rock* rock = c->currentRock.get();
    ASSERT_NE(rock, nullptr);
    ASSERT_LT(rock->transform().localScale().x, 0.9f);
    down(1, {0, 0});
    frames(2);
    EXPECT_GT(rock->transform().localEulerAngles().z, 1.f);
    up(1, {0, 0});
    seconds(0.15f);
    EXPECT_FLOAT_EQ(rock->transform().localEulerAngles().z, 0.f);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(rock->transform().localScale().x, 1.f);
}

TEST_F(PickTest, TheRockCounterHasTwoDigitsAndPulses) {
    GameControllerPick* c = build(1);
    seconds(0.7f);
    for (int i = 1; i <= 10; ++i) {
        tap();
        EXPECT_EQ(c->rockBreaks, i);
        if (i == 9) {
            EXPECT_EQ(rockText->text(), "09");
        }
        if (i == 1) {
            EXPECT_EQ(rockText->text(), "01");
            frames(6);
            EXPECT_GT(rockCounter->transform().localScale().x, 1.05f);
        }
        seconds(0.6f);
    }
    EXPECT_EQ(rockText->text(), "10");
    EXPECT_FLOAT_EQ(rockCounter->transform().localScale().x, 1.f);
}

TEST_F(PickTest, GemRocksThrowThreeCoinsThatLandInTheWalletAndPlainRocksNone) {
    // One rock in three holds gems (drawn from the seeded source): break rocks until both
    // kinds have been seen.
    GameControllerPick* c = build(1, 5);
    seconds(0.7f);
    int gemRocks = 0, plainRocks = 0;
    for (int i = 0; i < 40 && (gemRocks < 2 || plainRocks < 2); ++i) {
        ASSERT_NE(c->currentRock.get(), nullptr);
        const bool gems = c->hasGems;
        EXPECT_EQ(c->currentRock->transform().child(1)->gameObject().activeSelf(), gems);
        Rock* rock = c->currentRock.get();
        tap();
        EXPECT_FALSE(rock->transform().child(1)->gameObject().activeSelf()) << "the gems go with the rock";
        EXPECT_EQ(coinsOut().size(), gems ? 3u : 0u);
        (gems ? gemRocks : plainRocks)++;
        if (gems) {
            const int before = world().settings().getInt("coin");
            seconds(3.f);
            EXPECT_EQ(world().settings().getInt("coin"), before + 3);
            EXPECT_EQ(coinText->text(), std::to_string(before + 3));
            EXPECT_TRUE(coinsOut().empty());
        } else {
            seconds(0.6f);
        }
    }
    EXPECT_GE(gemRocks, 2);
    EXPECT_GE(plainRocks, 2);
    EXPECT_EQ(c->coinsCount, 5 + 3 * gemRocks);
}

TEST_F(PickTest, ACoinCountsAQuarterSecondAfterItArrivesAndStaysOnTheTarget) {
    GameControllerPick* c = build(1, 0);
    frames(1);
    engine::GameObject* g = pool->GetObjPool("coin");
    ASSERT_NE(g, nullptr);
    g->transform().setPosition({-1, -1, 0});
    g->setActive(true);
    CoinDrop* coin = g->getComponent<CoinDrop>();
    bool arrived = false;
    for (int f = 0; f < 300 && !arrived; ++f) {
        frames(1);
        arrived = coin->transform().parent() == &target->transform();
    }
    ASSERT_TRUE(arrived);
    seconds(0.2f);
    EXPECT_EQ(c->coinsCount, 0) << "counted 0.25 s after arrival, not at once";
    seconds(0.1f);
    EXPECT_EQ(c->coinsCount, 1);
    EXPECT_EQ(world().settings().getInt("coin"), 1);
    EXPECT_EQ(coinText->text(), "1");
    EXPECT_EQ(coin->transform().parent(), &target->transform());
    EXPECT_FALSE(coin->gameObject().activeSelf());
    seconds(0.5f);
    EXPECT_FLOAT_EQ(coinCounter->transform().localScale().x, 1.f);

    // The next throw starts from wherever the coin is put, full size.
    c->SpawnCoins({2, -2, 0});
    EXPECT_TRUE(coin->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(coin->transform().position().x, 2.f);
    EXPECT_FLOAT_EQ(coin->transform().localScale().x, 1.f);
}

TEST_F(PickTest, WithoutAFreeRockTapsDoNothing) {
    // No rock under any tag the draw can give: no rock ever appears and taps are dropped.
    GameControllerPick* c = build(1, 0, {"5"});
    seconds(1.f);
    EXPECT_EQ(c->currentRock.get(), nullptr);
    tap();
    EXPECT_FALSE(c->BufferInput);
    EXPECT_EQ(c->rockBreaks, 0);
    c->SpawnCoins({0, 0, 0});
    EXPECT_EQ(coinsOut().size(), 3u);
    c->SpawnCoins({0, 0, 0});
    c->SpawnCoins({0, 0, 0});
    EXPECT_EQ(coinsOut().size(), 6u) << "coins beyond the pool are skipped";
}

TEST_F(PickTest, TheControllerHearsEachTouchTwiceAndLeavesNoEntryBehind) {
    TouchHandlerExtended::Init();
    const std::size_t before = TouchHandlerExtended::instance->touchBegan.size();
    GameControllerPick* c = build(10);
    frames(1);
    EXPECT_EQ(TouchHandlerExtended::instance->touchBegan.size(), before + 2);
    c->gameObject().setActive(false);
    EXPECT_EQ(GameControllerPick::instance.get(), nullptr);
    world().destroy(&c->gameObject());
    frames(1);
    EXPECT_EQ(TouchHandlerExtended::instance->touchBegan.size(), before);
}

TEST_F(PickTest, ARockOfNoHitsIsRefusedByTheSceneData) {
    const engine::TypeInfo* info = engine::TypeRegistry::global().find("MgPetPick::Rock");
    ASSERT_NE(info, nullptr);
    engine::GameObject* g = world().createObject("Rock");
    auto* rock = g->addComponent<Rock>();
    const engine::FieldInfo* field = info->findField("PickToBreak");
    ASSERT_NE(field, nullptr);
    EXPECT_THROW(field->set(*rock, 0, nullptr), engine::FieldError);
    field->set(*rock, 2, nullptr);
    EXPECT_EQ(rock->PickToBreak, 2);
}

}  // namespace
