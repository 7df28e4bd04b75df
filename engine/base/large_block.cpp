#include "engine/base/large_block.hpp"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

void* allocateLargeBlock(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kLargeBlockBytes) {
        // Aligned, so every whole 2 MB of it is one page; the tail keeps small pages, and the
        // rounding past `bytes` is never touched, so it never holds memory.
        const std::size_t rounded = (bytes + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
        void* p = std::aligned_alloc(kLargeBlockBytes, rounded);
        if (p) madvise(p, bytes / kLargeBlockBytes * kLargeBlockBytes, MADV_HUGEPAGE);
        return p;
    }
#endif
    // Elsewhere (the browser's memory has no pages to fault) a plain block.
    return std::malloc(bytes > 0 ? bytes : 1);
}

}  // namespace engine
