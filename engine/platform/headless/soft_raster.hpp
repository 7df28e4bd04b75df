#pragma once
// A CPU rasteriser for headless output: textured, coloured triangles blended into an opaque
// 32-bit frame. It draws the picture SDL's software renderer drew before it (the same rect
// detection, sampling and 8-bit blend arithmetic), only faster: a frame's drawing is recorded and
// replayed per horizontal band of the output on a few threads, and every pixel is computed
// from the whole primitive, never from its band, so any band split gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/large_block.hpp"
#include "engine/platform/renderer.hpp"

namespace engine::soft {

/// A texture's words in a large block: an atlas page's 16 MB then costs a handful of page faults
/// instead of one per 4 KB, and goes back to the system when the page is released.
class Pixels {
public:
    Pixels() = default;
    ~Pixels() { freeBlock(data_); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    /// Room for n words; the contents are unspecified after a change of size. False (and empty)
    /// when there is no memory.
    bool resize(std::size_t n) {
        if (n == size_) return data_ != nullptr || n == 0;
        freeBlock(data_);
        data_ = static_cast<std::uint32_t*>(allocateBlock(n * sizeof(std::uint32_t)));
        size_ = data_ ? n : 0;
        return data_ != nullptr;
    }
    [[nodiscard]] std::uint32_t* data() { return data_; }
    [[nodiscard]] const std::uint32_t* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    std::uint32_t* data_ = nullptr;
    std::size_t size_ = 0;
};

/// Straight-alpha pixels as 0xAARRGGBB words.
struct Image {
    int w = 0, h = 0;
    bool linear = false;
    Pixels px;
};

/// Half-open rectangle in output pixels.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class BandPool;

class Raster {
public:
    /// threads: 0 = a few, as the machine allows; 1 = draw on the calling thread only.
    explicit Raster(int threads = 0);
    ~Raster();
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;

    /// Drops pending work; the new frame is opaque black.
    void resize(int w, int h);
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }

    /// Fills `area` (whole output when null), ignoring clip: the frame has no alpha.
    void fill(Rgba8 c, const Box* area);
    /// Draws triangles (already validated: indices in range, finite positions). `image` null =
    /// plain colour. Positions are relative to (originX, originY); nothing lands outside `clip`.
    void draw(const Image* image, const Vertex* v, int vertexCount, const int* indices, int indexCount, int originX,
              int originY, Box clip);
    /// Runs everything recorded since the last flush. Images drawn must live until then.
    void flush();
    [[nodiscard]] bool pending() const { return !prims_.empty(); }
    /// The frame as 0x00RRGGBB words, top row first (flush first).
    [[nodiscard]] const std::vector<std::uint32_t>& frame() const { return frame_; }
    [[nodiscard]] int threads() const;

    struct Prim;

private:
    void pushTriangle(const Image* image, const Vertex& a, const Vertex& b, const Vertex& c, int ox, int oy,
                      const Box& clip);
    bool pushRect(const Image* image, const Vertex* v, const int k[4], int ox, int oy, const Box& clip);
    void runBand(int y0, int y1);

    int w_ = 0, h_ = 0;
    std::vector<std::uint32_t> frame_;
    std::vector<Prim> prims_;
    std::unique_ptr<BandPool> pool_;
};

}  // namespace engine::soft
