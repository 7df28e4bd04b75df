#include "engine/base/slot_pool.hpp"

#include <cstdint>

#include "engine/base/large_block.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WOBBLE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(WOBBLE_ASAN)
#define WOBBLE_ASAN 1
#endif

#ifdef WOBBLE_ASAN
// Free slots are poisoned, so a stale pointer into the pool is still caught; chunks are roots for
// the leak checker, since they are not heap blocks it would scan.
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define WOBBLE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define WOBBLE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define WOBBLE_POISON(p, n) ((void)(p), (void)(n))
#define WOBBLE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

struct SlotPool::Chunk {
    Chunk* prev = nullptr;
    Chunk* next = nullptr;
    bool open = false;        ///< in the list of chunks with room
    void* free = nullptr;     ///< freed slots, each holding the next
    std::size_t used = 0;
    std::size_t fresh = 0;    ///< slots never handed out start here
};

namespace {
std::size_t roundUp(std::size_t v, std::size_t a) { return (v + a - 1) / a * a; }
}  // namespace

SlotPool::SlotPool(std::size_t slotBytes, std::size_t alignment)
    : slotBytes_(roundUp(slotBytes < sizeof(void*) ? sizeof(void*) : slotBytes, alignment)),
      alignment_(alignment),
      first_(roundUp(sizeof(Chunk), alignment)),
      capacity_((kLargeBlockBytes - first_) / slotBytes_) {}

SlotPool::Chunk* SlotPool::chunkOf(void* slot) const {
    return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kLargeBlockBytes - 1));
}

void SlotPool::unlink(Chunk* c) {
    if (c->prev) c->prev->next = c->next;
    if (c->next) c->next->prev = c->prev;
    if (open_ == c) open_ = c->next;
    c->prev = c->next = nullptr;
    c->open = false;
}

void SlotPool::pushFront(Chunk* c) {
    c->prev = nullptr;
    c->next = open_;
    if (open_) open_->prev = c;
    open_ = c;
    c->open = true;
}

void* SlotPool::allocate() {
    if (!largeBlocksArePages() || capacity_ == 0) return ::operator new(slotBytes_, std::align_val_t(alignment_));
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) {
        // The first chunk keeps small pages: most runs need no more, and a 2 MB page would cost
        // every start-up its zeroing (and now and then a compaction of memory, milliseconds)
        // and the peak its 2 MB; the chunks after it are for thousands of objects.
        void* block = allocateBlock(kLargeBlockBytes, chunks_ > 0);
        if (!block) throw std::bad_alloc();
#ifdef WOBBLE_ASAN
        __lsan_register_root_region(block, kLargeBlockBytes);
        WOBBLE_POISON(static_cast<char*>(block) + first_, kLargeBlockBytes - first_);
#endif
        pushFront(new (block) Chunk());
        ++chunks_;
    }
    Chunk* c = open_;
    char* slot = nullptr;
    if (c->free) {
        slot = static_cast<char*>(c->free);
        WOBBLE_UNPOISON(slot, slotBytes_);
        c->free = *reinterpret_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(c) + first_ + c->fresh++ * slotBytes_;
        WOBBLE_UNPOISON(slot, slotBytes_);
    }
    ++used_;
    if (++c->used == capacity_) unlink(c);
    return slot;
}

void SlotPool::deallocate(void* slot) {
    if (!slot) return;
    if (!largeBlocksArePages() || capacity_ == 0) {
        ::operator delete(slot, std::align_val_t(alignment_));
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    Chunk* c = chunkOf(slot);
    *static_cast<void**>(slot) = c->free;
    c->free = slot;
    WOBBLE_POISON(slot, slotBytes_);
    --used_;
    if (!c->open) pushFront(c);
    // An empty chunk goes back unless it is the only room left.
    if (--c->used == 0 && (c->prev || c->next)) {
        unlink(c);
        --chunks_;
#ifdef WOBBLE_ASAN
        WOBBLE_UNPOISON(c, kLargeBlockBytes);
        __lsan_unregister_root_region(c, kLargeBlockBytes);
#endif
        c->~Chunk();
        freeBlock(c);
    }
}

std::size_t SlotPool::chunks() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return chunks_;
}

std::size_t SlotPool::used() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

}  // namespace engine
