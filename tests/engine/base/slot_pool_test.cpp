// Slots of fixed size in chunks: reuse, chunks given back, and transforms made from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/large_block.hpp"
#include "engine/base/slot_pool.hpp"
#include "engine/core/world.hpp"
#include "support/engine_fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace engine;

TEST(SlotPool, ReusesFreedSlotsAndGivesBackEmptyChunksButTheLastWithRoom) {
    if (!largeBlocksArePages()) GTEST_SKIP() << "slots come from the heap here";
    SlotPool pool(200, 64);  // rounded up to 256
    const std::size_t perChunk = pool.slotsPerChunk();
    ASSERT_GT(perChunk, 1000u);

    std::vector<void*> slots;
    for (std::size_t k = 0; k < perChunk + 1; ++k) slots.push_back(pool.allocate());
    EXPECT_EQ(pool.chunks(), 2u);
    EXPECT_EQ(pool.used(), perChunk + 1);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[k]) % 64, 0u);
        if (k > 0 && k < perChunk) {
            EXPECT_EQ(static_cast<char*>(slots[k]) - static_cast<char*>(slots[k - 1]), 256);
        }
    }

    // A freed slot is the next one handed out.
    pool.deallocate(slots[10]);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(slots[10]));
#endif
    EXPECT_EQ(pool.allocate(), slots[10]);

    // The second chunk empties while the first has room: it goes back.
    pool.deallocate(slots[0]);
    pool.deallocate(slots.back());
    EXPECT_EQ(pool.chunks(), 1u);
    slots.pop_back();
    // The last chunk with room stays even when empty, so one object made and freed over and over
    // does not map and unmap.
    for (std::size_t k = 1; k < slots.size(); ++k) pool.deallocate(slots[k]);
    EXPECT_EQ(pool.used(), 0u);
    EXPECT_EQ(pool.chunks(), 1u);
    void* again = pool.allocate();
    EXPECT_EQ(pool.chunks(), 1u);
    pool.deallocate(again);
}

class PooledTransformsTest : public testing_support::EngineFixture {};

TEST_F(PooledTransformsTest, ObjectsMadeInTurnHaveNeighbouringTransforms) {
    if (!largeBlocksArePages()) GTEST_SKIP() << "slots come from the heap here";
    std::vector<GameObject*> made;
    for (int k = 0; k < 64; ++k) made.push_back(world().createObject("o"));
    int neighbours = 0;
    for (std::size_t k = 1; k < made.size(); ++k) {
        const auto gap = reinterpret_cast<std::uintptr_t>(&made[k]->transform()) -
                         reinterpret_cast<std::uintptr_t>(&made[k - 1]->transform());
        neighbours += gap > 0 && gap <= 512 ? 1 : 0;
    }
    EXPECT_GE(neighbours, 60);  // a chunk's edge or a reused slot may break the run once or twice
}

// A Ref holds the slot of its transform (the control block lives in it): were the slot handed
// out again, the Ref would read the new transform's counts and name it.
TEST_F(PooledTransformsTest, ASlotIsNotReusedWhileARefStillNamesItsFreedTransform) {
    GameObject* g = world().createObject("g");
    Ref<Transform> ref(&g->transform());
    const auto held = reinterpret_cast<std::uintptr_t>(&g->transform());
    world().destroy(g);
    frames(1);
    EXPECT_FALSE(ref);
    for (int round = 0; round < 3; ++round) {
        std::vector<GameObject*> made;
        for (int k = 0; k < 100; ++k) made.push_back(world().createObject("n"));
        for (GameObject* m : made) {
            EXPECT_NE(reinterpret_cast<std::uintptr_t>(&m->transform()), held);
            EXPECT_EQ(m->transform().localPosition(), Vec3(0, 0, 0));
            world().destroy(m);
        }
        frames(1);
        EXPECT_FALSE(ref);
        EXPECT_EQ(ref.get(), nullptr);
    }
    if (!largeBlocksArePages()) return;
    // Once the Ref lets go the slot is free again, and the transform made there is a new one.
    ref = nullptr;
    bool reused = false;
    for (int k = 0; k < 200 && !reused; ++k) {
        GameObject* n = world().createObject("n");
        if (reinterpret_cast<std::uintptr_t>(&n->transform()) != held) continue;
        reused = true;
        Ref<Transform> fresh(&n->transform());
        EXPECT_EQ(fresh.get(), &n->transform());
        EXPECT_EQ(n->transform().localPosition(), Vec3(0, 0, 0));
    }
    EXPECT_TRUE(reused);
}
