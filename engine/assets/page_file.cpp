/*
 * Stores atlas pages as LZ4-packed pixels behind a 32-byte header and reads them back, with the
 * PNG as the other source. savePackedPage writes header and payload; readAtlasPage picks the
 * packed copy or the PNG and passes the pixels to the caller's callback. The key ties a packed
 * copy to one set of pixels: a copy with a different key is passed over. Unpacking goes through a
 * PageScratch, whose buffers are reused between pages. Without WOBBLE_PACKED_PAGES the PNG route
 * alone remains.
 */
#include "engine/assets/page_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "engine/assets/image.hpp"
#include "engine/base/files.hpp"
#include "engine/base/large_block.hpp"
#include "engine/base/log.hpp"

#ifndef WOBBLE_PACKED_PAGES
// Off unless the build defines it; LZ4 is then neither included nor called.
#define WOBBLE_PACKED_PAGES 0
#endif
#if WOBBLE_PACKED_PAGES
#include <lz4.h>
#include <lz4hc.h>
#endif

namespace engine {
namespace {

#if WOBBLE_PACKED_PAGES
// Exactly eight characters with no terminator, so it is compared and copied by size, not as a
// string.
constexpr char kMagic[8] = {'W', 'O', 'B', 'P', 'A', 'G', 'E', '1'};
// At this limit a page takes 16384 * 16384 * 4 = 1073741824 bytes, which still fits the int sizes
// LZ4 works with.
constexpr std::uint32_t kMaxSide = 16384;
#endif

// Written and read as raw memory, so field order, sizes and the machine's byte order are all part
// of the file format.
struct Header {
    char magic[8];
    std::uint64_t key;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t packedBytes;
};
// 8 + 8 + 4 + 4 + 8 leaves no padding; a changed field would shift the payload in files already
// written.
static_assert(sizeof(Header) == 32);

void setError(std::string* error, std::string why) {
    if (error) *error = std::move(why);
}

bool isPacked(const std::filesystem::path& file) { return file.extension() == ".pack"; }

#if WOBBLE_PACKED_PAGES
// Absent and OtherKey let a caller that named a PNG fall back silently; Bad comes with a reason
// worth logging.
enum class Packed { Read, Absent, OtherKey, Bad };

// Reads a packed page; `key` 0 takes any key.
Packed readPacked(const std::filesystem::path& file, std::uint64_t key, PageScratch& scratch,
                  const PagePixelsUse& use, std::string& why) {
    CFile f(std::fopen(file.c_str(), "rb"));
    if (!f) return Packed::Absent;
    Header h{};
    if (std::fread(&h, sizeof h, 1, f.get()) != 1 || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        why = file.string() + ": not a packed page";
        return Packed::Bad;
    }
    // Checked before the payload is read, so a copy from another cook costs just the header.
    if (key != 0 && h.key != key) return Packed::OtherKey;
    if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide) {
        why = file.string() + ": bad page size";
        return Packed::Bad;
    }
    const std::size_t bytes = std::size_t{h.width} * h.height * 4;
    // Data packed from this many bytes cannot exceed LZ4's bound, so a larger claim is refused
    // before memory is reserved for it.
    if (h.packedBytes == 0 || h.packedBytes > static_cast<std::uint64_t>(LZ4_compressBound(static_cast<int>(bytes)))) {
        why = file.string() + ": bad packed size";
        return Packed::Bad;
    }
    std::vector<char>& packed = scratch.packed();
    packed.resize(static_cast<std::size_t>(h.packedBytes) + 1);
    // One byte more than it says: a longer file is not what was written.
    const std::size_t got = std::fread(packed.data(), 1, packed.size(), f.get());
    // The spare byte tells the cases apart: with packedBytes 100, got is 100 for an exact file,
    // less for a short one and 101 for a longer one.
    if (got != h.packedBytes) {
        why = file.string() + (got < h.packedBytes ? ": cut short" : ": longer than its header says");
        return Packed::Bad;
    }
    std::uint8_t* px = scratch.pixels(bytes);
    const int out = LZ4_decompress_safe(packed.data(), reinterpret_cast<char*>(px), static_cast<int>(h.packedBytes),
                                        static_cast<int>(bytes));
    // LZ4 returns the number of bytes produced, or a negative value on broken input; anything but
    // a full page is refused.
    if (out != static_cast<int>(bytes)) {
        why = file.string() + ": damaged pixels";
        return Packed::Bad;
    }
    // Reached only after the checks above pass, so a caller that falls back to the PNG has not
    // already run the callback.
    use(static_cast<int>(h.width), static_cast<int>(h.height), px);
    return Packed::Read;
}
#endif

}  // namespace

std::uint64_t pagePixelKey(int w, int h, const std::uint8_t* rgba) {
    // FNV-1a over 8-byte words: the cook hashes every page, so it must be quick; it only has to
    // tell one cook's pixels from another's.
    std::uint64_t k = 14695981039346656037ull;
    auto mix = [&k](std::uint64_t v) {
        k ^= v;
        k *= 1099511628211ull;
    };
    // The size goes in first, so the same bytes laid out as 2 x 8 and as 4 x 4 start from
    // different states.
    mix(static_cast<std::uint32_t>(w));
    mix(static_cast<std::uint32_t>(h));
    const std::size_t bytes = static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0) * 4;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t v;
        // memcpy because rgba need not be aligned for 8-byte reads.
        std::memcpy(&v, rgba + i, 8);
        mix(v);
    }
    // A pixel is 4 bytes, so an odd pixel count leaves 4 over: a 3 x 1 page mixes one word, then
    // four single bytes.
    for (; i < bytes; ++i) mix(rgba[i]);
    // Zero means "no key" to readAtlasPage, so a hash that lands on it becomes 1.
    return k ? k : 1;
}

std::filesystem::path packedPagePath(const std::filesystem::path& png) {
    std::filesystem::path p = png;
    return p.replace_extension(".pack");
}

bool packedPagesSupported() { return WOBBLE_PACKED_PAGES != 0; }

// Blocks come from allocateBlock, so they go back through freeBlock rather than delete.
void PageScratch::Free::operator()(std::uint8_t* p) const { freeBlock(p); }

std::uint8_t* PageScratch::pixels(std::size_t bytes) {
    // A request that fits reuses the block; a larger one replaces it, which drops the old contents
    // and makes earlier pointers invalid.
    if (bytes > capacity_) {
        pixels_.reset();  // the old block goes before the new one comes
        auto* p = static_cast<std::uint8_t*>(allocateBlock(bytes));
        if (!p) throw std::bad_alloc();
        pixels_.reset(p);
        capacity_ = bytes;
    }
    return pixels_.get();
}

void PageScratch::release() {
    pixels_.reset();
    capacity_ = 0;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<char>().swap(packed_);
}

bool savePackedPage(const Image& image, std::uint64_t key, const std::filesystem::path& file, std::string* error) {
#if WOBBLE_PACKED_PAGES
    const std::size_t bytes = image.pixels.size();
    // The limit keeps the int casts below in range and is the largest input LZ4 accepts.
    if (image.empty() || bytes != static_cast<std::size_t>(image.width) * image.height * 4 ||
        bytes > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) {
        setError(error, "empty or malformed picture");
        return false;
    }
    // Sized to LZ4's worst case, so even pixels that do not compress fit.
    std::vector<char> packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(bytes))));
    // The cook packs once, the game unpacks at every launch: the slow, tight level costs
    // nothing at run time (unpacking is as fast or faster than from the quick level).
    const int n = LZ4_compress_HC(reinterpret_cast<const char*>(image.pixels.data()), packed.data(),
                                  static_cast<int>(bytes), static_cast<int>(packed.size()), LZ4HC_CLEVEL_DEFAULT);
    if (n <= 0) {
        setError(error, "cannot pack " + file.string());
        return false;
    }
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.width = static_cast<std::uint32_t>(image.width);
    h.height = static_cast<std::uint32_t>(image.height);
    // The real packed length, not the buffer's size; the reader compares it with what the file
    // holds.
    h.packedBytes = static_cast<std::uint64_t>(n);
    if (!replaceFile(file, {std::as_bytes(std::span(&h, 1)),
                            std::as_bytes(std::span(packed.data(), static_cast<std::size_t>(n)))})) {
        setError(error, "cannot write " + file.string());
        return false;
    }
    return true;
#else
    (void)image;
    (void)key;
    setError(error, "this build cannot write " + file.string() + ": no LZ4");
    return false;
#endif
}

std::filesystem::path readAtlasPage(const std::filesystem::path& file, std::uint64_t key, PageScratch& scratch,
                                    const PagePixelsUse& use, std::string* error) {
#if WOBBLE_PACKED_PAGES
    // A PNG with key 0 skips this block, since nothing could show that the copy beside it matches.
    if (isPacked(file) || key != 0) {
        const std::filesystem::path packed = isPacked(file) ? file : packedPagePath(file);
        std::string why;
        // A packed file named directly has no substitute, so each failure ends the call; for a PNG
        // the same results break out to the PNG read below.
        switch (readPacked(packed, key, scratch, use, why)) {
            case Packed::Read: return packed;
            case Packed::Absent:
                if (isPacked(file)) {
                    setError(error, "cannot open " + file.string());
                    return {};
                }
                break;
            case Packed::OtherKey:
                if (isPacked(file)) {
                    setError(error, file.string() + ": from another cook (its key differs)");
                    return {};
                }
                break;  // left from another cook: the PNG is the page
            case Packed::Bad:
                if (isPacked(file)) {
                    setError(error, why);
                    return {};
                }
                log::warning("atlas page ", why, "; reading ", file.filename().string(), " instead");
                break;
        }
    }
#else
    (void)key;
    if (isPacked(file)) {
        setError(error, "this build cannot read " + file.string() + ": no LZ4");
        return {};
    }
#endif
    (void)scratch;
    // The key is not checked against the PNG's pixels.
    if (!Image::withPixels(file, use, error)) return {};
    return file;
}

}  // namespace engine
