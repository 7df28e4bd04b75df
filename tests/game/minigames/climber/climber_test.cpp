// The princess climber on a small scene built in code: a pool of both block kinds, every sky
// kind, chickens and coins; the princess with her body; the controller. Placements, the
// buffered tap, the tower and sky rules, coins, the knock-off and the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/rig_pose.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/climber/game_controller_princess_climber.hpp"
#include "game/minigames/climber/princess.hpp"
#include "game/motion/follow_camera.hpp"

namespace {

using C = GameControllerPrincessClimber;
using MgPrincessClimber::Princess;

const std::vector<std::string> kSkyTags = {"sky0", "sky1", "sky2", "sky3", "sky4", "sky5", "sky6", "sky7", "skyextra"};

class ClimberTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the scene with `coins` in the wallet; `blocksPerKind` copies of each block kind.
    C* build(int coins = 0, int blocksPerKind = 5) {
        world().settings().setInt("coin", coins);
        engine::GameObject* protos = world().createObject("Prototypes");
        protos->setActive(false);
        auto proto = [&](const std::string& name) {
            engine::GameObject* g = world().createObject(name, &protos->transform());
            g->setActive(false);
            return g;
        };
        std::vector<ObjectPooling::Pool> pools = {{"0", proto("Block0"), blocksPerKind},
                                                  {"1", proto("Block1"), blocksPerKind}};
        for (const std::string& tag : kSkyTags) pools.push_back({tag, proto(tag), 6});
        chickenProto = proto("Chicken");
        chickenProto->setTag("NPC");
        auto* cbox = chickenProto->addComponent<engine::BoxCollider2D>();
        cbox->setIsTrigger(true);
        cbox->setSize({1, 1});
        coinProto = proto("Coin");
        coinProto->setTag("Item");
        auto* coinBox = coinProto->addComponent<engine::BoxCollider2D>();
        coinBox->setIsTrigger(true);
        coinBox->setSize({1, 1});
        pools.push_back({"chiken", chickenProto, 3});
        pools.push_back({"coin", coinProto, 3});
        protos->setActive(true);

        princessObj = world().createObject("Princess");
        princessObj->transform().setPosition({0, -7, 0});
        princessObj->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
        auto* pbox = princessObj->addComponent<engine::BoxCollider2D>();
        pbox->setSize({0.9f, 1.8f});
        pbox->setOffset({0, 1});
        follower = camera->gameObject().addComponent<FollowCamera>();
        follower->target = &princessObj->transform();
        follower->yPosRestriction = 0;
        princess = princessObj->addComponent<Princess>();

        auto point = [&](const std::string& name, engine::Vec3 at, engine::Transform* parent = nullptr) {
            engine::GameObject* g = world().createObject(name, parent);
            g->transform().setPosition(at);
            return &g->transform();
        };
        fade = world().createObject("Fade")->addComponent<engine::SpriteRenderer>();
        fade->color = {1, 1, 1, 0};
        counter = world().createObject("Counter")->addComponent<engine::WorldText>();

        engine::GameObject* g = world().createObject("Controller");
        g->setActive(false);
        pool = g->addComponent<ObjectPooling>();
        pool->objectParent = point("Pooled", {0, 0, 0});
        pool->pools = pools;
        c = g->addComponent<C>();
        c->InitalPos = point("InitalPos", {0, -5.56f, 0});
        c->SkyInitalPos = point("SkyInitalPos", {0, 14, 0});
        // Far to the sides, so no chicken reaches her unless a test puts one there.
        c->ChikenSpawnPos = point("ChikenSpawnPos", {-40, 0, 0}, &princessObj->transform());
        c->ChicekTarget = point("ChicekTarget", {40, 0, 0}, &princessObj->transform());
        c->SpawnCoinPos = point("SpawnCoinPos", {30, 0, 0}, &princessObj->transform());
        c->Princess = princess;
        c->DurationChicken = 4;
        c->spriteFade = fade;
        c->textCoins = counter;
        g->setActive(true);
        princess->controller = c;
        frames(1);
        return c;
    }

    /// A touch down and up through the global dispatcher, as a finger makes it.
    void tap(engine::Vec2 at = {0, 0}) {
        down(0, at);
        frames(1);
        up(0, at);
        frames(1);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    /// The pool tag a copy was handed out under.
    std::string tagOf(const engine::GameObject* g) {
        for (const auto& [tag, copies] : pool->poolDictionary)
            for (const auto& copy : copies)
                if (copy.get() == g) return tag;
        return "?";
    }
    std::vector<engine::GameObject*> active(const std::string& tag) {
        std::vector<engine::GameObject*> out;
        for (const auto& copy : pool->poolDictionary[tag])
            if (copy && copy->activeInHierarchy()) out.push_back(copy.get());
        return out;
    }
    int activeBlocks() { return static_cast<int>(active("0").size() + active("1").size()); }
    /// A chicken ("NPC") or a coin ("Item") trigger right on the princess.
    engine::GameObject* dropOnPrincess(const std::string& tag) {
        engine::GameObject* g = world().createObject(tag);
        g->setTag(tag == "coin" ? "Item" : "NPC");
        auto* box = g->addComponent<engine::BoxCollider2D>();
        box->setIsTrigger(true);
        box->setSize({1, 1});
        g->transform().setPosition(princessObj->transform().position() + engine::Vec3(0, 1, 0));
        return g;
    }

    C* c = nullptr;
    Princess* princess = nullptr;
    FollowCamera* follower = nullptr;
    engine::GameObject* princessObj = nullptr;
    engine::GameObject* chickenProto = nullptr;
    engine::GameObject* coinProto = nullptr;
    engine::SpriteRenderer* fade = nullptr;
    engine::WorldText* counter = nullptr;
    ObjectPooling* pool = nullptr;
};

TEST_F(ClimberTest, OneTapPlacesOneBlockUnderHerAlthoughItArrivesTwice) {
    build(7);
    EXPECT_EQ(counter->text(), "7");
    tap();
    EXPECT_FALSE(c->CanPlace);
    EXPECT_TRUE(c->CanBuffer);  // the second delivery of the same tap
    seconds(1.5f);
    EXPECT_EQ(c->cycles, 1);
    EXPECT_TRUE(c->CanPlace);
    EXPECT_FALSE(c->CanBuffer);
    ASSERT_EQ(c->Blocks.size(), 1u);
    const engine::GameObject* block = c->Blocks.front().get();
    EXPECT_EQ(tagOf(block), "0");
    EXPECT_NEAR(block->transform().position().y, -5.56f, 1e-4f);
    EXPECT_NEAR(block->transform().localScale().x, 1.f, 1e-3f);
    // She stands on it: one block height up, less her offset.
    EXPECT_NEAR(c->CurrentPosition.y, -5.56f + 2.85f, 1e-4f);
    EXPECT_NEAR(princessObj->transform().position().y, -5.56f + 2.85f - 1.44f, 1e-3f);
}

TEST_F(ClimberTest, BlocksAlternateAndOnlyTheThreeMostRecentStay) {
    build();
    std::vector<engine::GameObject*> placed;
    for (int i = 0; i < 6; ++i) {
        tap();
        seconds(0.8f);
        engine::GameObject* block = c->Blocks.back().get();
        placed.push_back(block);
        EXPECT_EQ(tagOf(block), i % 2 == 0 ? "0" : "1") << i;
        EXPECT_NEAR(block->transform().position().y, -5.56f + 2.85f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_EQ(activeBlocks(), std::min(i + 1, 3)) << "after placement " << i + 1;
    }
    ASSERT_EQ(c->Blocks.size(), 3u);
    EXPECT_EQ(c->Blocks.front().get(), placed[3]);
    // The first block went back to the pool at the fourth placement and came out again at the fifth.
    EXPECT_EQ(placed[4], placed[0]);
}

// A placement runs about 0.55 s; a tap is remembered for 0.25 s, so only a second tap in the
// last quarter second of the first placement starts another one.
struct BufferCase {
    float after;  // seconds from the first tap's down to the second's
    int placed;   // placements once everything has settled
};
class ClimberBufferTest : public ClimberTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(ClimberBufferTest, OnlyATapInTheLastQuarterSecondOfAPlacementStartsTheNextOne) {
    build();
    down(0, {0, 0});
    frames(1);
    up(0, {0, 0});
    seconds(GetParam().after - 1.f / 60.f);
    down(1, {1, 1});
    frames(1);
    up(1, {1, 1});
    seconds(2.f);
    EXPECT_EQ(c->cycles, GetParam().placed);
    EXPECT_TRUE(c->CanPlace);
}

INSTANTIATE_TEST_SUITE_P(TapTimes, ClimberBufferTest,
                         ::testing::Values(BufferCase{0.1f, 1}, BufferCase{0.25f, 1}, BufferCase{0.4f, 2},
                                           BufferCase{0.5f, 2}),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                             return "SecondTapAfter" + std::to_string(static_cast<int>(info.param.after * 100 + 0.5f)) +
                                    "cs";
                         });

TEST_F(ClimberTest, SkyPiecesComeInTheirKindOrderEveryFifthBlockAndOldOnesGo) {
    build();
    std::vector<std::string> order;
    std::vector<float> heights;
    for (int block = 0; block < 86; ++block) {
        c->PlaceBlock();
        seconds(0.6f);
        ASSERT_EQ(c->cycles, block + 1);
        if (block % 5 == 0) {
            order.push_back(tagOf(c->Skies.back().get()));
            heights.push_back(c->Skies.back()->transform().position().y);
        }
    }
    const std::vector<std::string> want = {"sky0", "sky0", "sky0", "sky0", "sky1", "skyextra", "sky2", "sky2", "sky3",
                                           "sky4", "sky4", "sky4", "sky5", "sky6", "sky6", "sky6", "sky7", "sky7"};
    EXPECT_EQ(order, want);
    for (std::size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i], 14 + 14.34f * static_cast<float>(i), 1e-3f) << i;
    // Old pieces go: what stands is the newest six at most.
    int standing = 0;
    for (const std::string& tag : kSkyTags) standing += static_cast<int>(active(tag).size());
    EXPECT_EQ(standing, static_cast<int>(c->Skies.size()));
    EXPECT_LE(standing, 6);
    EXPECT_EQ(c->skyCount, 7);
}

TEST_F(ClimberTest, ChickensAndCoinsComeWithPlacementsAndGoTheirWay) {
    build();
    int chickens = 0, coins = 0;
    for (int i = 0; i < 40; ++i) {
        const auto chickensBefore = active("chiken"), coinsBefore = active("coin");
        c->PlaceBlock();
        for (engine::GameObject* ch : active("chiken")) {
            if (std::find(chickensBefore.begin(), chickensBefore.end(), ch) != chickensBefore.end()) continue;
            ++chickens;
            // It starts at one end, facing the way it runs.
            const float x = ch->transform().position().x, sx = ch->transform().localScale().x;
            EXPECT_TRUE((x == -40 && sx == 1) || (x == 40 && sx == -1)) << x << " " << sx;
        }
        for (engine::GameObject* coin : active("coin"))
            if (std::find(coinsBefore.begin(), coinsBefore.end(), coin) == coinsBefore.end()) ++coins;
        // A new coin bobs between its spawn height and half a unit above it.
        std::map<engine::GameObject*, float> spawnY;
        for (engine::GameObject* coin : active("coin"))
            if (std::find(coinsBefore.begin(), coinsBefore.end(), coin) == coinsBefore.end())
                spawnY[coin] = coin->transform().position().y;
        for (int f = 0; f < 36; ++f) {
            frames(1);
            for (auto [coin, y0] : spawnY) {
                EXPECT_GE(coin->transform().position().y, y0 - 1e-3f);
                EXPECT_LE(coin->transform().position().y, y0 + 0.5f + 1e-3f);
            }
        }
    }
    EXPECT_GE(chickens, 3);
    EXPECT_GE(coins, 3);
    // A chicken runs for DurationChicken seconds and is gone at the other end.
    seconds(4.1f);
    EXPECT_TRUE(active("chiken").empty());
}

TEST_F(ClimberTest, ACoinTouchedPaysOnceAndIsSavedAtOnce) {
    build(20);
    engine::GameObject* coin = dropOnPrincess("coin");
    frames(10);
    EXPECT_TRUE(coin->activeSelf());  // shrinking away
    EXPECT_LT(coin->transform().localScale().x, 1.f);
    // She leaves it and comes back while it shrinks: it still pays only once.
    princessObj->transform().setPosition({0, 10, 0});
    frames(2);
    princessObj->transform().setPosition({0, -7, 0});
    frames(2);
    seconds(0.5f);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(c->countCoins, 21);
    EXPECT_EQ(world().settings().getInt("coin"), 21);
    EXPECT_EQ(counter->text(), "21");
}

TEST_F(ClimberTest, AChickenKnocksHerOffMidPlacementAndTheGameStartsAgainFromTheBottom) {
    build();
    for (int i = 0; i < 7; ++i) {
        tap();
        seconds(0.7f);
    }
    ASSERT_EQ(c->cycles, 7);
    const engine::Vec3 start = c->InitalPosPrincess;
    tap();
    frames(5);  // the placement is running
    dropOnPrincess("chiken");
    frames(2);
    EXPECT_TRUE(princess->IsHit);
    // The placement is abandoned where it stands; taps are ignored now.
    seconds(0.6f);
    EXPECT_EQ(c->cycles, 7);
    tap();
    EXPECT_FALSE(c->CanBuffer);

    // The hit, the 0.2 s freeze, the 1 s fall, then 2 s to white and the reset.
    seconds(1.5f);
    EXPECT_LT(princessObj->transform().position().y, c->CurrentPosition.y - 1.44f - 8.f);  // fallen
    EXPECT_FALSE(follower->follow);  // the camera stayed up there, she fell out of sight
    EXPECT_GT(camera->transform().position().y, 5.f);
    seconds(1.f);
    EXPECT_NEAR(fade->color.a, 1.f, 1e-3f);  // white, still falling behind it
    EXPECT_TRUE(princess->IsHit);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    EXPECT_FALSE(princess->IsHit);
    EXPECT_TRUE(c->Blocks.empty());
    EXPECT_TRUE(c->Skies.empty());
    EXPECT_EQ(activeBlocks(), 0);
    EXPECT_EQ(c->cycles, 0);
    EXPECT_EQ(c->Counter, 0);
    EXPECT_EQ(c->skyCount, 0);
    EXPECT_EQ(c->skyCycle, 0);
    EXPECT_TRUE(c->CanPlace);
    EXPECT_NEAR(c->CurrentPosition.y, -5.56f, 1e-4f);
    EXPECT_EQ(princessObj->transform().position(), start);
    EXPECT_TRUE(follower->follow);
    EXPECT_LT(camera->transform().position().y, 1.f);  // back at the bottom with her
    seconds(1.6f);
    EXPECT_NEAR(fade->color.a, 0.f, 1e-3f);

    // The next tap starts afresh: kind "0" at the bottom, the first sky piece at its start.
    tap();
    seconds(0.8f);
    ASSERT_EQ(c->Blocks.size(), 1u);
    EXPECT_EQ(tagOf(c->Blocks.front().get()), "0");
    EXPECT_NEAR(c->Blocks.front()->transform().position().y, -5.56f, 1e-4f);
    ASSERT_EQ(c->Skies.size(), 1u);
    EXPECT_EQ(tagOf(c->Skies.front().get()), "sky0");
    EXPECT_NEAR(c->Skies.front()->transform().position().y, 14.f, 1e-4f);
}

TEST_F(ClimberTest, TheFreezeOfAHitIsShortAndLeavingDuringItUnfreezesTheGame) {
    build();
    dropOnPrincess("chiken");
    frames(2);
    ASSERT_TRUE(princess->IsHit);
    // Wait until the freeze begins.
    for (int i = 0; i < 30 && world().time().timeScale() != 0.f; ++i) frames(1);
    ASSERT_FLOAT_EQ(world().time().timeScale(), 0.f);
    c->gameObject().setActive(false);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
}

TEST_F(ClimberTest, WithoutAFreeBlockATapPlacesNothingAndTheNextTapMayPlace) {
    build(0, 1);
    for (int i = 0; i < 5; ++i) {
        tap();
        seconds(0.8f);
    }
    // Two kinds, one copy each: the third placement finds its kind still standing.
    EXPECT_EQ(c->cycles, 2);
    EXPECT_TRUE(c->CanPlace);
    EXPECT_EQ(activeBlocks(), 2);
}

TEST(ClimberRigs, ThePrincessAndTheChickenHaveTheAnimationsTheGamePlays) {
    const std::filesystem::path rigs = std::filesystem::path(WOBBLE_DATA_DIR) / "rigs";
    engine::RigLoadResult princess = engine::loadRigFile(rigs / "princess.json");
    ASSERT_TRUE(princess.ok());
    for (const char* name : {C::PrincessAnimations::IDLE, C::PrincessAnimations::JUMP, C::PrincessAnimations::HURT,
                             C::PrincessAnimations::HAPPY})
        EXPECT_NE(princess.rig->findAnimation(name), nullptr) << name;
    // Knocked off, she is dizzy, and stays so when "hit" has played once.
    engine::RigPose pose(princess.rig);
    pose.apply(C::PrincessAnimations::HURT, 5.f, false);
    EXPECT_EQ(pose.slotSprite(princess.rig->findSlot("eye_l")), "mg_climber/princess/eye_x");
    pose.apply(C::PrincessAnimations::IDLE, 0.5f, true);
    EXPECT_EQ(pose.slotSprite(princess.rig->findSlot("eye_l")), "mg_climber/princess/eye");

    engine::RigLoadResult chicken = engine::loadRigFile(rigs / "chicken.json");
    ASSERT_TRUE(chicken.ok());
    EXPECT_NE(chicken.rig->findAnimation("run"), nullptr);
}

}  // namespace
