#include "engine/base/large_block.hpp"

#include <cstdint>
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

void adviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes;
    const std::uintptr_t last = (begin + bytes) / kLargeBlockBytes * kLargeBlockBytes;
    if (data && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace engine
