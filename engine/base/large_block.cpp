/*
 * Serves big blocks from their own memory mappings and small ones from malloc. The aligned pointer
 * a caller gets may differ from the one mmap returned, so a mutex-guarded table keyed by it
 * remembers the real mapping: allocateBlock fills it, and freeBlock and largeBlockSize use it to
 * tell mapped blocks from heap ones. Without huge page support the table is compiled out.
 */
#include "engine/base/large_block.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE)
#define WOBBLE_LARGE_PAGES 1
#endif
#endif
#ifndef WOBBLE_LARGE_PAGES
#define WOBBLE_LARGE_PAGES 0
#endif

namespace engine {
namespace {

#if WOBBLE_LARGE_PAGES
std::uintptr_t roundUp(std::uintptr_t v) { return (v + kLargeBlockBytes - 1) / kLargeBlockBytes * kLargeBlockBytes; }

struct Mapping {
    void* base;
    std::size_t length;
    std::size_t bytes;
};

// Blocks may be freed on another thread than made (SDL's audio thread frees its own).
std::mutex& blocksMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<const void*, Mapping>& blocks() {
    static auto* b = new std::unordered_map<const void*, Mapping>();  // outlives every static user
    return *b;
}
#endif

}  // namespace

namespace {
// A count rather than a flag, so an inner scope that ends leaves the outer one active.
thread_local int gScopes = 0;
}  // namespace

LargeBlockScope::LargeBlockScope() { ++gScopes; }
LargeBlockScope::~LargeBlockScope() { --gScopes; }
bool LargeBlockScope::active() { return gScopes > 0; }

void* allocateBlock(std::size_t bytes, bool largePages) {
#if WOBBLE_LARGE_PAGES
    if (bytes >= kLargeBlockBytes) {
        // Mapped with room to start on a 2 MB boundary, so every whole 2 MB of it is one page;
        // the tail keeps small pages. Untouched mapping holds no memory.
        const std::size_t length = roundUp(bytes) + kLargeBlockBytes;
        // For 3 MB the mapping is 6 MB: 4 after rounding up, plus 2 to slide the start. If it
        // begins at address 5 MB, p becomes 6 MB and the advice covers the first 2 MB from there.
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return nullptr;
        void* p = reinterpret_cast<void*>(roundUp(reinterpret_cast<std::uintptr_t>(base)));
        if (largePages) madvise(p, bytes / kLargeBlockBytes * kLargeBlockBytes, MADV_HUGEPAGE);
        // Inserting may throw, and freeBlock could not unmap a block that has no entry, so the
        // mapping is undone here.
        try {
            const std::lock_guard<std::mutex> lock(blocksMutex());
            blocks().emplace(p, Mapping{base, length, bytes});
        } catch (...) {
            munmap(base, length);
            return nullptr;
        }
        return p;
    }
#endif
#if !WOBBLE_LARGE_PAGES
    (void)largePages;
#endif
    // calloc keeps large blocks zeroed here too; asking for at least 1 byte keeps a null result
    // meaning out of memory.
    return bytes >= kLargeBlockBytes ? std::calloc(1, bytes) : std::malloc(bytes > 0 ? bytes : 1);
}

void freeBlock(void* p) {
    if (!p) return;
#if WOBBLE_LARGE_PAGES
    {
        const std::lock_guard<std::mutex> lock(blocksMutex());
        auto it = blocks().find(p);
        if (it != blocks().end()) {
            munmap(it->second.base, it->second.length);
            blocks().erase(it);
            return;
        }
    }
#endif
    std::free(p);
}

std::size_t largeBlockSize(const void* p) {
#if WOBBLE_LARGE_PAGES
    const std::lock_guard<std::mutex> lock(blocksMutex());
    auto it = blocks().find(p);
    return it != blocks().end() ? it->second.bytes : 0;
#else
    (void)p;
    return 0;
#endif
}

bool largeBlocksArePages() { return WOBBLE_LARGE_PAGES != 0; }

void adviseLargePages(void* data, std::size_t bytes) {
#if WOBBLE_LARGE_PAGES
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = roundUp(begin);
    // Rounds inward so neighbouring memory is left alone: 6 MB at address 3 MB gives 4 to 8 MB,
    // while 2 MB there gives nothing.
    const std::uintptr_t last = (begin + bytes) / kLargeBlockBytes * kLargeBlockBytes;
    if (data && last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace engine
