#pragma once
// Atlas pages on disk. The cook writes each page twice: a PNG (what the browser build ships and
// tools read) and beside it a packed copy (".pack": the straight RGBA pixels, LZ4-compressed),
// which loads in a few percent of the PNG's decode time. The packed copy carries a key of its
// pixels that the atlas index repeats, so a copy left over from another cook is never read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Image;

/// Key of a page's size and pixels (never 0).
std::uint64_t pagePixelKey(int w, int h, const std::uint8_t* rgba);
/// The packed copy beside a page PNG (page3.png -> page3.pack).
std::filesystem::path packedPagePath(const std::filesystem::path& png);
/// Whether this build reads and writes packed pages (the browser build has no LZ4 and ships PNGs).
bool packedPagesSupported();
/// Writes the packed copy of a picture under `key`; false with a reason.
bool savePackedPage(const Image& image, std::uint64_t key, const std::filesystem::path& file,
                    std::string* error = nullptr);

/// Decode memory reused from one page to the next: a batch of pages (a frame's uploads) pays
/// for fresh memory once instead of once a page. Let go of it when the batch is done.
class PageScratch {
public:
    /// At least `bytes` of uninitialised memory.
    std::uint8_t* pixels(std::size_t bytes);
    std::vector<char>& packed() { return packed_; }
    void release();

private:
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, Free> pixels_;
    std::size_t capacity_ = 0;
    std::vector<char> packed_;
};

using PagePixelsUse = std::function<void(int w, int h, const std::uint8_t* rgba)>;

/// Reads an atlas page and hands its RGBA pixels (top row first) to `use`, without keeping
/// them. `file` is a page PNG or a packed copy. For a PNG with a non-zero key (the index's),
/// the packed copy beside it is read instead when it exists and carries that key; a packed
/// file named directly is read when its key matches, any key for 0. Returns the file read;
/// empty, with the reason in `error`, when the page could not be read (`use` not called).
std::filesystem::path readAtlasPage(const std::filesystem::path& file, std::uint64_t key, PageScratch& scratch,
                                    const PagePixelsUse& use, std::string* error = nullptr);

}  // namespace engine
