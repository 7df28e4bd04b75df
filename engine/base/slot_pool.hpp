#pragma once
// Fixed-size slots in 2 MB chunks, all but the first on 2 MB pages, for objects made one by one
// that a hot loop later walks by the thousand (transforms under tweens). From the heap each such
// object sits among everything else its owner made, so a walk over 100,000 of them misses the
// TLB on nearly every one; from a pool, objects made one after another are neighbours on a
// handful of pages. Freed slots are reused first; a chunk left empty goes back to the system
// unless it is the only one with room (so making and freeing one object at a chunk's edge does
// not map and unmap). Where large blocks are not 2 MB pages (the web build), slots come straight
// from the heap.
#include <cstddef>
#include <mutex>
#include <new>

namespace engine {

class SlotPool {
public:
    SlotPool(std::size_t slotBytes, std::size_t alignment);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    /// A slot of slotBytes; throws std::bad_alloc when there is no memory.
    [[nodiscard]] void* allocate();
    /// Gives back a slot of this pool.
    void deallocate(void* slot);

    /// Chunks mapped now (0 where slots come from the heap).
    [[nodiscard]] std::size_t chunks() const;
    /// Slots in use.
    [[nodiscard]] std::size_t used() const;
    /// Slots in one chunk.
    [[nodiscard]] std::size_t slotsPerChunk() const { return capacity_; }

    /// The one pool for slots of this size and alignment; it lives until the program ends.
    template <std::size_t Bytes, std::size_t Alignment>
    static SlotPool& of() {
        static auto* pool = new SlotPool(Bytes, Alignment);
        return *pool;
    }

private:
    struct Chunk;
    Chunk* chunkOf(void* slot) const;
    void unlink(Chunk* c);
    void pushFront(Chunk* c);

    std::size_t slotBytes_;
    std::size_t alignment_;
    std::size_t first_;     ///< offset of the first slot in a chunk, past its header
    std::size_t capacity_;  ///< slots per chunk
    mutable std::mutex mutex_;
    Chunk* open_ = nullptr;  ///< chunks with a free slot, most recently freed into first
    std::size_t chunks_ = 0;
    std::size_t used_ = 0;
};

/// Hands single objects (the whole block of std::allocate_shared) out of the SlotPool of their
/// size; arrays go to the heap.
template <typename T>
class SlotAllocator {
public:
    using value_type = T;
    SlotAllocator() = default;
    template <typename U>
    SlotAllocator(const SlotAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1) return static_cast<T*>(SlotPool::of<sizeof(T), alignof(T)>().allocate());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1) {
            SlotPool::of<sizeof(T), alignof(T)>().deallocate(p);
        } else {
            ::operator delete(p, std::align_val_t(alignof(T)));
        }
    }
    template <typename U>
    friend bool operator==(const SlotAllocator&, const SlotAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace engine
