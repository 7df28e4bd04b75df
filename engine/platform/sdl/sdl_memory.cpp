#include "engine/platform/sdl/sdl_memory.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/large_block.hpp"

namespace engine {
namespace {

// Only inside a LargeBlockScope (an atlas page's texture being made) do big blocks become
// large blocks; every other block comes from the C library as before, so SDL's per-frame
// scratch keeps being reused rather than mapped afresh, and a block made before the switch
// frees the same way after it.
void* sdlMalloc(std::size_t bytes) {
    return LargeBlockScope::active() ? allocateBlock(bytes) : std::malloc(bytes > 0 ? bytes : 1);
}

void* sdlCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    if (!LargeBlockScope::active() || count * size < kLargeBlockBytes) return std::calloc(count, size);
    return allocateBlock(count * size);  // large blocks come zeroed
}

void* sdlRealloc(void* p, std::size_t bytes) {
    const std::size_t old = largeBlockSize(p);
    if (old == 0) return p ? std::realloc(p, bytes) : sdlMalloc(bytes);
    void* moved = sdlMalloc(bytes);
    if (!moved) return nullptr;
    std::memcpy(moved, p, old < bytes ? old : bytes);
    freeBlock(p);
    return moved;
}

void sdlFree(void* p) { freeBlock(p); }

}  // namespace

void useLargeBlocksInSdl() {
    static const bool done = SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;
    (void)done;
}

}  // namespace engine
