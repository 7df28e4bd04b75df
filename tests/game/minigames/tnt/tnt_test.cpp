// TNT digging on a small pit built in code: rows of seven blocks 2.4 units wide and tall, one
// row every 2.517 units, the TNT above them, a pool of coins and dust clouds, a counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/tnt/coin_drop.hpp"
#include "game/minigames/tnt/dirt_row.hpp"
#include "game/minigames/tnt/game_controller_tnt_game.hpp"
#include "game/minigames/tnt/tnt.hpp"
#include "game/motion/camera_shake.hpp"

namespace {

using TntGame::DirtRow;
using TntGame::GameControllerTntGame;
using TntGame::Tnt;
using engine::GameObject;
using engine::Vec3;

constexpr float kRow = 2.517f;
constexpr int kCols = 7;

class TntTest : public interaction_test::InteractionFixture {
protected:
    /// The pit with `rows` rows (row r at y = -r * 2.517) and an empty last child.
    void build(int rows = 3, int coins = 0) {
        world().settings().setInt("coin", coins);
        camera->gameObject().addComponent<CameraShake>();
        GameObject* protos = world().createObject("Prototypes");
        protos->setActive(false);
        counter = world().createObject("Counter");
        counter->transform().setPosition({8, 4.5f, 0});
        counterText = counter->addComponent<engine::WorldText>();
        GameObject* target = world().createObject("Target", &counter->transform());
        GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setGravityScale(5);
        auto* drop = coin->addComponent<TntGame::CoinDrop>();
        drop->TargetCoin = &target->transform();
        drop->velocityFollowPlayer = 15;
        GameObject* dust = world().createObject("Dust", &protos->transform());
        coin->setActive(false);
        dust->setActive(false);
        protos->setActive(true);

        rowsParent = world().createObject("Rows");
        for (int r = 0; r < rows; ++r) {
            GameObject* row = world().createObject("Row" + std::to_string(r), &rowsParent->transform());
            row->transform().setPosition({0, -kRow * static_cast<float>(r), 0});
            row->addComponent<DirtRow>()->spriteDirt = "dirt";
            for (int c = 0; c < kCols; ++c) {
                GameObject* b = solid("Block", {0, 0}, {2.4f, 2.4f});
                b->transform().setParent(&row->transform(), false);
                b->transform().setLocalPosition({-7.2f + 2.4f * static_cast<float>(c), 0, 0});
                b->addComponent<engine::SpriteRenderer>()->sprite = "dirt";
            }
        }
        world().createObject("End", &rowsParent->transform())->setActive(false);

        GameObject* pooled = world().createObject("Pooled");
        GameObject* g = world().createObject("Controller");
        g->setActive(false);
        pool = g->addComponent<ObjectPooling>();
        pool->objectParent = &pooled->transform();
        pool->pools = {{"coin", coin, 10}, {"dirt", dust, 40}};
        controller = g->addComponent<GameControllerTntGame>();
        controller->rowsParent = &rowsParent->transform();
        controller->textCountCoins = counterText;
        for (int i = 0; i < 4; ++i)
            controller->spawnRowPositions.push_back({0, -kRow * static_cast<float>(rows + i), 0});
        g->setActive(true);

        limit = world().createObject("SwingLimit");
        limit->transform().setPosition({6, 0, 0});
        GameObject* t = world().createObject("Tnt");
        t->setActive(false);
        t->setTag("NPC");
        t->transform().setPosition({0, 3.5f, 0});
        t->addComponent<engine::Rigidbody2D>()->setGravityScale(0);
        t->addComponent<engine::BoxCollider2D>()->setSize({1, 2});
        world().createObject("BlastPoint", &t->transform())->transform().setLocalPosition({0, -0.7f, 0});
        tnt = t->addComponent<Tnt>();
        tnt->xLimit = &limit->transform();
        tnt->rowsParent = &rowsParent->transform();
        tnt->velocity = 0;  // the tests place it by hand
        tnt->spriteBlackDirt = "scorched";
        t->setActive(true);
        frames(1);
    }

    GameObject& block(int r, int c) const {
        return rowsParent->transform().child(r)->child(c)->gameObject();
    }
    std::string look(int r, int c) const { return block(r, c).getComponent<engine::SpriteRenderer>()->sprite; }
    /// One letter a block: '.' gone, 's' scorched, 'd' intact.
    std::string rowState(int r) const {
        std::string s;
        for (int c = 0; c < kCols; ++c) s += !block(r, c).activeSelf() ? '.' : look(r, c) == "scorched" ? 's' : 'd';
        return s;
    }
    int activeCoins() { return static_cast<int>(world().findObjectsOfType<TntGame::CoinDrop>().size()); }
    int activeDust() const {
        int n = 0;
        for (int i = 0; i < pool->objectParent->childCount(); ++i) {
            const GameObject& g = pool->objectParent->child(i)->gameObject();
            if (g.name().rfind("Dust", 0) == 0 && g.activeSelf()) ++n;
        }
        return n;
    }
    /// Drops the TNT at x and runs until it starts to blow up (or gives up after 2 s).
    void dropAt(float x) {
        tnt->transform().setPosition({x, 3.5f, 0});
        frames(1);
        tnt->DropTnt();
        for (int i = 0; i < 120 && !tnt->isOnAnimation; ++i) frames(1);
        ASSERT_TRUE(tnt->isOnAnimation);
    }
    /// Frames until the TNT swings again; returns the seconds it took.
    float untilSwinging() {
        int n = 0;
        while (!tnt->canMove && n < 600) {
            frames(1);
            ++n;
        }
        return static_cast<float>(n) / 60.f;
    }

    GameObject* counter = nullptr;
    engine::WorldText* counterText = nullptr;
    GameObject* rowsParent = nullptr;
    GameObject* limit = nullptr;
    ObjectPooling* pool = nullptr;
    GameControllerTntGame* controller = nullptr;
    Tnt* tnt = nullptr;
};

}  // namespace

TEST_F(TntTest, TheTntSwingsBetweenItsLimitsAndATapDropsItOnce) {
    build();
    tnt->velocity = 6;
    float lo = 0, hi = 0;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        lo = std::min(lo, tnt->transform().position().x);
        hi = std::max(hi, tnt->transform().position().x);
    }
    EXPECT_NEAR(hi, 6.f, 0.11f);
    EXPECT_NEAR(lo, -6.f, 0.11f);
    EXPECT_FLOAT_EQ(tnt->transform().position().y, 3.5f);

    tnt->DropTnt();
    EXPECT_FALSE(tnt->canMove);
    EXPECT_EQ(tnt->rb->gravityScale(), 3.f);
    const float x = tnt->transform().position().x;
    frames(5);
    tnt->rb->setGravityScale(1.f);
    tnt->DropTnt();  // a second tap while it falls changes nothing
    EXPECT_EQ(tnt->rb->gravityScale(), 1.f);
    EXPECT_LT(tnt->transform().position().y, 3.5f);
    EXPECT_FLOAT_EQ(tnt->transform().position().x, x);  // no more swinging
}

TEST_F(TntTest, ABlastRemovesWithinThreeScorchesOutToFiveAndSparesTheRest) {
    build();
    GameObject* area = solid("OutOfBounds", {4, 1}, {1, 1});
    area->setTag("Player");
    area->getComponent<engine::BoxCollider2D>()->setIsTrigger(true);
    dropAt(0);
    const Vec3 rest = camera->transform().position();
    frames(9);  // 0.13 s after the first contact
    EXPECT_TRUE(camera->gameObject().getComponent<CameraShake>()->shaking());
    // The blast point rests 0.3 above row 0: row 1's centre block is 2.82 away, its neighbours 3.06.
    EXPECT_EQ(rowState(0), "ds...sd");
    EXPECT_EQ(rowState(1), "dss.ssd");
    EXPECT_EQ(rowState(2), "ddddddd");
    EXPECT_TRUE(area->activeSelf());
    EXPECT_TRUE(tnt->gameObject().activeSelf());
    EXPECT_EQ(look(0, 3), "dirt");  // a removed block is not scorched
    EXPECT_EQ(activeDust(), 4);
    EXPECT_EQ(tnt->finishRowsCount, 0);

    EXPECT_NEAR(untilSwinging(), 0.1f + 0.8f, 0.05f);
    EXPECT_EQ(tnt->transform().position(), (Vec3{0, 3.5f, 0}));
    EXPECT_EQ(tnt->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tnt->rb->gravityScale(), 0.f);
    EXPECT_FALSE(tnt->isOnAnimation);
    EXPECT_EQ(camera->transform().position(), rest);
}

struct RowCase {
    std::vector<int> goneBefore;  // row 0 blocks already blown away
    bool cleared;
};
class TntRowTest : public TntTest, public testing::WithParamInterface<RowCase> {};

// The blast takes row 0's blocks 2, 3 and 4, leaving 0, 1, 5 and 6 less those already gone.
INSTANTIATE_TEST_SUITE_P(BlocksLeft, TntRowTest,
                         testing::Values(RowCase{{}, false}, RowCase{{0}, false}, RowCase{{0, 1}, true},
                                         RowCase{{0, 1, 5}, true}, RowCase{{0, 1, 5, 6}, true}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                             // Named by the blocks already gone, so the names stay the same run to run.
                             std::string name = "Gone";
                             for (int b : info.param.goneBefore) name += std::to_string(b);
                             return info.param.goneBefore.empty() ? std::string("NoneGone") : name;
                         });

TEST_P(TntRowTest, ARowWithAtMostTwoBlocksLeftIsClearedAndTheRowsBelowMoveUp) {
    const RowCase& c = GetParam();
    build(4);
    for (int i : c.goneBefore) block(0, i).setActive(false);
    const int left = kCols - 3 - static_cast<int>(c.goneBefore.size());
    dropAt(0);
    frames(9);
    EXPECT_EQ(tnt->finishRowsCount, c.cleared ? 1 : 0);
    // Each block the blast takes puffs, and so does each block left in a cleared row.
    EXPECT_EQ(activeDust(), 4 + (c.cleared ? left : 0));
    GameObject& row0 = rowsParent->transform().child(0)->gameObject();
    if (!c.cleared) {
        EXPECT_NEAR(untilSwinging(), 0.9f, 0.05f);
        EXPECT_NEAR(row0.transform().position().y, 0.f, 1e-4f);
        return;
    }
    // Restored whole and brought back in at the first spawn position, below the pit.
    EXPECT_TRUE(row0.activeSelf());
    EXPECT_EQ(rowState(0), "ddddddd");
    EXPECT_NEAR(row0.transform().position().y, -4 * kRow, 1e-4f);
    EXPECT_NEAR(untilSwinging(), 0.1f + 1.2f, 0.05f);
    for (int r = 0; r < 4; ++r)  // everything moved up one row
        EXPECT_NEAR(rowsParent->transform().child(r)->position().y,
                    r == 0 ? -3 * kRow : -kRow * static_cast<float>(r - 1), 1e-3f);
    EXPECT_FALSE(rowsParent->transform().child(4)->gameObject().activeSelf());  // the end marker
}

TEST_F(TntTest, RowsAboveAClearedRowStayInThePit) {
    build(4);
    // Row 0 keeps five blocks out of reach; row 1 is down to its centre block, which the blast
    // takes through the hole above it.
    for (int c : {2, 3, 4}) block(0, c).setActive(false);
    for (int c : {0, 1, 2, 4, 5, 6}) block(1, c).setActive(false);
    dropAt(0);
    frames(9);
    EXPECT_EQ(tnt->finishRowsCount, 1);
    untilSwinging();
    EXPECT_NEAR(rowsParent->transform().child(0)->position().y, 0.f, 1e-4f);
    EXPECT_NEAR(rowsParent->transform().child(2)->position().y, -kRow, 1e-3f);
    EXPECT_NEAR(rowsParent->transform().child(3)->position().y, -2 * kRow, 1e-3f);
    EXPECT_NEAR(rowsParent->transform().child(1)->position().y, -3 * kRow, 1e-3f);  // the fresh one
}

class TntCoinCapTest : public TntTest, public testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(CollectedBefore, TntCoinCapTest, testing::Values(0, 39, 40));

TEST_P(TntCoinCapTest, BlastsThrowCoinsOnlyUntilFortyWereCollectedInTheVisit) {
    build(4);
    controller->coinsCountPerGame = GetParam();
    int thrown = 0;
    for (float x : {0.f, -4.8f, 4.8f}) {  // the same seeded blasts each time
        dropAt(x);
        frames(9);
        thrown += activeCoins();
        untilSwinging();
    }
    if (GetParam() < GameControllerTntGame::MAX_COINS)
        EXPECT_GT(thrown, 0);
    else
        EXPECT_EQ(thrown, 0);
}

TEST_F(TntTest, ACoinReachesTheCounterAndCountsEvenPastTheLimit) {
    build(1, 7);
    EXPECT_EQ(counterText->text(), "7");
    controller->coinsCountPerGame = GameControllerTntGame::MAX_COINS;
    controller->SpawnCoins({0, 0, 0}, 2);
    EXPECT_EQ(activeCoins(), 2);
    frames(300);
    EXPECT_EQ(activeCoins(), 0);
    EXPECT_EQ(controller->coinsCount, 9);
    EXPECT_EQ(controller->coinsCountPerGame, 42);
    EXPECT_EQ(world().settings().getInt("coin", 0), 9);
    EXPECT_EQ(counterText->text(), "9");
}

TEST_F(TntTest, FallingOutOfThePitBringsTheTntBackWithoutABlast) {
    build(1);
    block(0, 3).setActive(false);
    GameObject* area = solid("OutOfBounds", {0, -6}, {20, 1});
    area->setTag("Player");
    area->getComponent<engine::BoxCollider2D>()->setIsTrigger(true);
    tnt->DropTnt();
    int n = 0;
    while (tnt->transform().position().y > -5 && n++ < 300) frames(1);
    EXPECT_FALSE(tnt->isOnAnimation);
    frames(62);
    EXPECT_TRUE(tnt->canMove);
    EXPECT_EQ(tnt->transform().position(), (Vec3{0, 3.5f, 0}));
    EXPECT_EQ(tnt->rb->gravityScale(), 0.f);
    frames(30);
    EXPECT_NEAR(tnt->transform().position().y, 3.5f, 1e-4f);  // it does not fall again by itself
    EXPECT_EQ(rowState(0), "ddd.ddd");
    EXPECT_EQ(activeCoins(), 0);
}

TEST_F(TntTest, FreshRowsComeOnlyFromFreeRowsBeforeTheLastChildAndFreePositions) {
    build(3);
    engine::LogCapture logs;
    for (int r = 0; r < 3; ++r) rowsParent->transform().child(r)->gameObject().setActive(false);
    controller->spawnRowPositions = {{0, -20, 0}, {0, -30, 0}};
    controller->SpawnDirtRows(0);
    EXPECT_FALSE(rowsParent->transform().child(0)->gameObject().activeSelf());
    controller->SpawnDirtRows(3);  // two positions: the third row is not refilled
    EXPECT_NEAR(rowsParent->transform().child(0)->position().y, -20.f, 1e-4f);
    EXPECT_NEAR(rowsParent->transform().child(1)->position().y, -30.f, 1e-4f);
    EXPECT_TRUE(rowsParent->transform().child(1)->gameObject().activeSelf());
    EXPECT_FALSE(rowsParent->transform().child(2)->gameObject().activeSelf());
    controller->spawnRowPositions.push_back({0, -40, 0});
    controller->spawnRowPositions.push_back({0, -50, 0});
    controller->SpawnDirtRows(4);  // only row 2 is free; the end marker is never taken
    EXPECT_TRUE(rowsParent->transform().child(2)->gameObject().activeSelf());
    EXPECT_NEAR(rowsParent->transform().child(2)->position().y, -20.f, 1e-4f);
    EXPECT_FALSE(rowsParent->transform().child(3)->gameObject().activeSelf());
}
