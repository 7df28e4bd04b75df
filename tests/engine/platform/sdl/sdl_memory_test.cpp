// SDL's blocks with the hook in: big ones are large blocks inside a scope only, every size keeps
// its bytes through a resize whichever kind of block it moves between, and calloc's come zeroed.
#include "engine/platform/sdl/sdl_memory.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/large_block.hpp"

namespace {

bool holds(const void* p, std::size_t bytes, unsigned char v) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < bytes; ++i)
        if (b[i] != v) return false;
    return true;
}

TEST(SdlMemory, BigBlocksAreLargeOnlyInsideAScope) {
    engine::useLargeBlocksInSdl();
    constexpr std::size_t big = engine::kLargeBlockBytes * 2;
    void* plain = SDL_malloc(big);
    EXPECT_EQ(engine::largeBlockSize(plain), 0u);  // per-frame scratch keeps the heap's reuse
    {
        const engine::LargeBlockScope scope;
        void* large = SDL_malloc(big);
        EXPECT_EQ(engine::largeBlockSize(large), big);
        SDL_free(large);
    }
    SDL_free(plain);
}

TEST(SdlMemory, BlocksKeepTheirBytesAcrossEveryKindOfResize) {
    engine::useLargeBlocksInSdl();
    const engine::LargeBlockScope scope;
    constexpr std::size_t big = engine::kLargeBlockBytes * 3 + 123, small = 1000;
    auto* p = static_cast<unsigned char*>(SDL_malloc(small));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, small);
    // small -> large -> larger -> small, the old bytes kept each time
    p = static_cast<unsigned char*>(SDL_realloc(p, big));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(holds(p, small, 7));
    std::memset(p, 9, big);
    p = static_cast<unsigned char*>(SDL_realloc(p, big * 2));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(holds(p, big, 9));
    p = static_cast<unsigned char*>(SDL_realloc(p, small));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(holds(p, small, 9));
    SDL_free(p);

    void* z = SDL_calloc(big, 1);
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(holds(z, big, 0));
    SDL_free(z);
    SDL_free(nullptr);
}

TEST(LargeBlock, ALargeBlockIsWholeAndKnownUntilFreed) {
    constexpr std::size_t bytes = engine::kLargeBlockBytes + 5;
    void* p = engine::allocateBlock(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(holds(p, bytes, 0));
    std::memset(p, 1, bytes);
    EXPECT_TRUE(holds(p, bytes, 1));
    EXPECT_EQ(engine::largeBlockSize(p), bytes);
    engine::freeBlock(p);
    EXPECT_EQ(engine::largeBlockSize(p), 0u);
    void* small = engine::allocateBlock(16);
    EXPECT_EQ(engine::largeBlockSize(small), 0u);
    engine::freeBlock(small);
}

}  // namespace
