#pragma once
// Memory for big buffers that are written whole soon after they are made (pixels). Fresh memory
// costs a page fault per 4 KB on first touch, 4096 of them for a 16 MB atlas page, and those
// faults were most of the time of reading and uploading one. A large block is mapped on its own
// and asks Linux for 2 MB pages over its whole 2 MB stretches (granted where the system has
// them), which makes that a handful; it holds no memory past what is written, and freeing it
// hands its memory straight back (a heap would keep it, and the next scene's peak with it).
#include <cstddef>
#include <new>

namespace engine {

/// Blocks at least this big are worth it.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

/// `bytes` of memory (zeroed when large); nullptr when there is none. Free with freeBlock.
/// Small blocks, and every block where 2 MB pages cannot be asked for, come from malloc.
/// Without `largePages` a large block is still mapped on its own on a 2 MB boundary but keeps
/// small pages (a first touch then costs 4 KB, not 2 MB and maybe a compaction of memory).
void* allocateBlock(std::size_t bytes, bool largePages = true);
/// Frees a block of allocateBlock (or of malloc); nullptr is ignored.
void freeBlock(void* p);
/// The size of a large block; 0 for any other pointer.
std::size_t largeBlockSize(const void* p);
/// Whether large blocks are mapped on their own, start on a 2 MB boundary and ask for 2 MB pages
/// (false where they come from malloc: the web build, other systems).
bool largeBlocksArePages();

/// While one lives on a thread, big blocks that a library makes there through its hook (SDL's,
/// engine/platform/sdl/sdl_memory.hpp) are large blocks: set around making an atlas page's
/// texture. Everything else a library makes, per-frame scratch among it, keeps the C library's
/// reuse of freed memory.
class LargeBlockScope {
public:
    LargeBlockScope();
    ~LargeBlockScope();
    LargeBlockScope(const LargeBlockScope&) = delete;
    LargeBlockScope& operator=(const LargeBlockScope&) = delete;
    /// Whether one lives on this thread.
    static bool active();
};

/// Asks for 2 MB pages over the whole 2 MB stretches of memory made elsewhere (a vector's),
/// before it is first written; does nothing where that cannot be asked or for small blocks.
void adviseLargePages(void* data, std::size_t bytes);

/// For a vector walked whole every frame: once it is 2 MB or more it lives in a large block, so its
/// 2 MB stretches are single pages (a new block is asked for at each growth, before the copy).
template <typename T>
class LargePageAllocator {
public:
    using value_type = T;
    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (large(n)) {
            if (void* p = allocateBlock(n * sizeof(T))) return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (large(n)) {
            freeBlock(p);
        } else {
            ::operator delete(p, std::align_val_t(alignof(T)));
        }
    }
    template <typename U>
    friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) noexcept {
        return true;
    }

private:
    static bool large(std::size_t n) { return n * sizeof(T) >= kLargeBlockBytes && largeBlocksArePages(); }
};

}  // namespace engine
