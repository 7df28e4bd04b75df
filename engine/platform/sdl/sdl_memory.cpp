#include "engine/platform/sdl/sdl_memory.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/large_block.hpp"

namespace engine {
namespace {

// Every block, large or not, comes from the C library, so SDL may free or resize a block made
// before the switch with these, and one made after with the C library's own.
void* sdlMalloc(std::size_t bytes) { return allocateLargeBlock(bytes); }

void* sdlCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) return nullptr;
    const std::size_t bytes = count * size;
    if (bytes < kLargeBlockBytes) return std::calloc(count, size);
    void* p = allocateLargeBlock(bytes);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void* sdlRealloc(void* p, std::size_t bytes) { return std::realloc(p, bytes); }

void sdlFree(void* p) { std::free(p); }

}  // namespace

void useLargeBlocksInSdl() {
    static const bool done = SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree) == 0;
    (void)done;
}

}  // namespace engine
