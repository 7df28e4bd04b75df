/*
 * Records fills, rectangles and triangles as a list of Prims and draws them together on flush().
 * draw() joins pairs of triangles into rectangles where it can, and pushRect() and pushTriangle()
 * reduce the vertices to integers. flush() cuts the output into bands of rows, BandPool deals the
 * bands to its threads, and runBand() replays the whole list in order for its band, so no row is
 * written by two threads and the thread count cannot change the result. Prims point at the
 * caller's images, which must stay unchanged until the flush. Frame pixels are 0x00RRGGBB, texels
 * 0xAARRGGBB with straight alpha.
 */
#include "engine/platform/headless/soft_raster.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace engine::soft {

namespace {

constexpr int kBandRows = 32;

using i64 = std::int64_t;
// __extension__ keeps pedantic builds quiet about the non-standard 128-bit type.
__extension__ typedef __int128 i128;

std::uint32_t div255(std::uint32_t x) { return x / 255u; }

// Textured pixels: the texel modulated by the colour, premultiplied, then "over" the frame,
// each step truncated to 8 bits as SDL's blitters do.
inline void blendTexel(std::uint32_t& d, std::uint32_t t, std::uint32_t cr, std::uint32_t cg, std::uint32_t cb,
                       std::uint32_t ca) {
    std::uint32_t sa = t >> 24;
    if (ca != 255) sa = div255(sa * ca);
    if (sa == 0) return;
    std::uint32_t sr = (t >> 16) & 0xff, sg = (t >> 8) & 0xff, sb = t & 0xff;
    // The bitwise AND is 255 only if all three are 255, so one test finds the case without
    // tinting.
    if ((cr & cg & cb) != 255) sr = div255(sr * cr), sg = div255(sg * cg), sb = div255(sb * cb);
    if (sa == 255) {
        d = (sr << 16) | (sg << 8) | sb;
        return;
    }
    // For a channel of 200 at alpha 128 over a frame value of 100: 200 * 128 / 255 = 100, plus 127
    // * 100 / 255 = 49, gives 149. As both parts round down, the sum cannot pass 255 and spill
    // into the next channel.
    sr = div255(sr * sa), sg = div255(sg * sa), sb = div255(sb * sa);
    const std::uint32_t ia = 255 - sa;
    const std::uint32_t dr = sr + div255(ia * ((d >> 16) & 0xff));
    const std::uint32_t dg = sg + div255(ia * ((d >> 8) & 0xff));
    const std::uint32_t db = sb + div255(ia * (d & 0xff));
    d = (dr << 16) | (dg << 8) | db;
}

// Plain-colour rectangles: colour and frame weighted by alpha, each truncated.
inline std::uint32_t blendFillRect(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                   std::uint32_t a) {
    const std::uint32_t ia = 255 - a;
    return ((div255(r * a) + div255(ia * ((d >> 16) & 0xff))) << 16) |
           ((div255(g * a) + div255(ia * ((d >> 8) & 0xff))) << 8) | (div255(b * a) + div255(ia * (d & 0xff)));
}

// Plain-colour triangles: the same weights, divided by 256.
inline std::uint32_t blendFillTriangle(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                       std::uint32_t a) {
    // Needed because the shift by 8 would turn an opaque 255 into 254.
    if (a == 255) return (r << 16) | (g << 8) | b;
    const std::uint32_t ia = 255 - a;
    // White at alpha 128 over black gives 127 here, but 128 in blendFillRect(). The rounding is
    // part of the expected picture, so the two must not be merged.
    return ((((r * a) >> 8) + ((ia * ((d >> 16) & 0xff)) >> 8)) << 16) |
           ((((g * a) >> 8) + ((ia * ((d >> 8) & 0xff)) >> 8)) << 8) | (((b * a) >> 8) + ((ia * (d & 0xff)) >> 8));
}

// Unscaled, unmodulated copies of textured rectangles weigh as plain-colour triangles do.
inline void blendPixelAlpha(std::uint32_t& d, std::uint32_t t) {
    const std::uint32_t a = t >> 24;
    // Not just a shortcut: at alpha 0 the weights below would still darken the frame, 200 becoming
    // 255 * 200 >> 8 = 199.
    if (a == 0) return;
    d = blendFillTriangle(d, (t >> 16) & 0xff, (t >> 8) & 0xff, t & 0xff, a);
}

i64 floorDiv(i64 a, i64 b) {  // b > 0
    i64 q = a / b;
    // C++ division rounds towards zero, so negative values with a remainder go one lower: -7 / 2
    // gives -3, corrected to -4.
    if ((a % b) != 0 && (a < 0)) --q;
    return q;
}

// floor(N / area) walked along a span: N grows by a constant per pixel.
struct Stepper {
    // q is the current value and r the remainder, kept in [0, area); dq and dr are the same split
    // of the growth per pixel.
    i64 q = 0, r = 0, dq = 0, dr = 0, area = 1;
    static void floorDivMod(i128 n, i64 a, i64& q, i64& r) {
        constexpr i128 kSmall = i128{1} << 62;
        if (n > -kSmall && n < kSmall) {  // the usual case: 64-bit division is much cheaper
            const i64 m = static_cast<i64>(n);
            q = m / a, r = m % a;
        } else {
            q = static_cast<i64>(n / a), r = static_cast<i64>(n % a);
        }
        // Moves a negative remainder into [0, a), which turns the truncated quotient into the
        // floor.
        if (r < 0) r += a, --q;
    }
    void start(i128 n, i128 dn, i64 a) {
        area = a;
        floorDivMod(n, a, q, r);
        floorDivMod(dn, a, dq, dr);
    }
    // One correction is enough, as r and dr are both below area. With area 10, N = 7 and a growth
    // of 14, q and r go from 0 and 7 to 1 and 11, then to 2 and 1, which is floor(21 / 10).
    void step() {
        q += dq;
        r += dr;
        if (r >= area) ++q, r -= area;
    }
};

// Bilinear steps of SDL's stretcher: 16.16 positions from the first pixel's centre, 7-bit
// fractions, edges clamped to the first and last texel.
struct LinearSteps {
    i64 step = 0, start = 0;
    int srcN = 1;
    // Stretching 2 texels over 4 pixels gives a step of 0x8000 and a start of -0x4000. The pixels
    // lie at -0.25, 0.25, 0.75 and 1.25 texels: the first and last are clamped, and pixel 1 gets
    // texel 0 with fraction 32 of 128.
    LinearSteps(int src, int dst) : step((static_cast<i64>(src) << 16) / dst), srcN(src) {
        start = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
    }
    // Texel and fraction of destination pixel i.
    void at(i64 i, int& index, int& frac) const {
        const i64 pos = start + i * step;
        if (pos < 0) {
            index = 0, frac = 0;
        } else if ((pos >> 16) >= srcN - 1) {
            // The fraction is 0 at the last texel, so callers that read the next texel only for a
            // non-zero fraction stay inside the source.
            index = srcN - 1, frac = 0;
        } else {
            index = static_cast<int>(pos >> 16), frac = static_cast<int>((pos >> 9) & 127);
        }
    }
};

// Four texels (a, b the upper pair, c, d the lower) weighed by 7-bit fractions down and across,
// truncated once at the end.
inline std::uint32_t bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t fx,
                              std::uint32_t fy) {
    // The four weights add up to 128 * 128 = 1 << 14, so the shift by 14 brings a channel back to
    // 0..255. With fx = 32 and fy = 0, values 0 and 200 give 50.
    const std::uint32_t gx = 128 - fx, gy = 128 - fy;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t left = ((a >> shift) & 0xff) * gy + ((c >> shift) & 0xff) * fy;
        const std::uint32_t right = ((b >> shift) & 0xff) * gy + ((d >> shift) & 0xff) * fy;
        out |= ((left * gx + right * fx) >> 14) << shift;
    }
    return out;
}

}  // namespace

// One recorded drawing. Which fields count depends on kind; clip has been cut to the output before
// recording, so the run functions write without further bounds checks.
struct Raster::Prim {
    enum Kind : std::uint8_t { Fill, FillRect, Blit, Triangle } kind = Fill;
    bool flipX = false, flipY = false, uniform = true;
    bool spills = false;  // Blit: the rectangle reaches past the output's edges
    Box clip;  // where it may draw
    Rgba8 color;
    // Borrowed from the caller; null means plain colour.
    const Image* image = nullptr;
    // Fill, FillRect, Blit: the destination rectangle (Blit: before clipping) and source rectangle.
    int dx = 0, dy = 0, dw = 0, dh = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // Triangle: doubled integer corners with texel coordinates and colours, area > 0.
    int X[3]{}, Y[3]{}, S[3]{}, T[3]{};
    Rgba8 C[3];
    // The cross product of two sides, which equals the sum of the three edge values at any point.
    // Interpolation divides by it, so it must not be 0.
    i64 area = 0;
};

// ---- thread pool over bands ----------------------------------------------------------------

class BandPool {
public:
    // Starts at 1 because the thread that calls run() works too: 4 threads mean 3 workers.
    explicit BandPool(int threads) {
#ifndef __EMSCRIPTEN__
        for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
#else
        (void)threads;
#endif
    }
    ~BandPool() {
#ifndef __EMSCRIPTEN__
        {
            std::lock_guard<std::mutex> lock(m_);
            // Set under the lock, so a worker that has just tested its condition and is about to
            // sleep cannot miss the wake-up.
            quit_ = true;
        }
        cv_.notify_all();
        for (auto& t : workers_) t.join();
#endif
    }
    [[nodiscard]] int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls job(band) for every band in [0, bands), on every thread; returns when all are done.
    template <class F>
    void run(int bands, F&& job) {
        // Keeps a reference to the caller's job. That is valid because run() returns only after
        // the workers are done with it.
        fn_ = [&job](int b) { job(b); };
        bands_ = bands;
        // These three are written without the lock while the workers are idle; raising generation_
        // under the lock below then makes them visible to the workers.
        next_.store(0);
#ifndef __EMSCRIPTEN__
        if (!workers_.empty()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                // Counts workers, not bands: each one has to wake and sign off, even if no band is
                // left for it.
                busy_ = static_cast<int>(workers_.size());
                ++generation_;
            }
            cv_.notify_all();
            take();
            std::unique_lock<std::mutex> lock(m_);
            // An exhausted band counter is not enough to return, as a worker may still be drawing
            // the last band it took.
            done_.wait(lock, [this] { return busy_ == 0; });
            return;
        }
#endif
        take();
    }

private:
    void take() {
        // fetch_add gives a band number to one thread only. Threads that finish early simply take
        // more bands, which evens out busy and empty parts of the picture.
        for (int b = next_.fetch_add(1); b < bands_; b = next_.fetch_add(1)) fn_(b);
    }
#ifndef __EMSCRIPTEN__
    void work() {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                // Comparing generations ignores spurious wake-ups and stops a worker from joining
                // the same run twice.
                cv_.wait(lock, [&] { return quit_ || generation_ != seen; });
                if (quit_) return;
                seen = generation_;
            }
            take();
            std::lock_guard<std::mutex> lock(m_);
            if (--busy_ == 0) done_.notify_one();
        }
    }
    std::vector<std::thread> workers_;
    std::mutex m_;
    std::condition_variable cv_, done_;
    std::uint64_t generation_ = 0;
    int busy_ = 0;
    bool quit_ = false;
#else
    // Stays empty, so that threads() returns 1 in builds without threads.
    std::vector<int> workers_;
#endif
    std::function<void(int)> fn_;
    int bands_ = 0;
    std::atomic<int> next_{0};
};

// ---- recording ------------------------------------------------------------------------------

namespace {
int autoThreads() {
#ifdef __EMSCRIPTEN__
    return 1;
#else
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 for unknown, which counts as 1; a machine with 8 cores
    // gets 4.
    return static_cast<int>(std::clamp(n == 0 ? 1u : n, 1u, 4u));
#endif
}
}  // namespace

Raster::Raster(int threads) : pool_(std::make_unique<BandPool>(threads > 0 ? threads : autoThreads())) {}
Raster::~Raster() = default;

int Raster::threads() const { return pool_->threads(); }

void Raster::resize(int w, int h) {
    // What was recorded is dropped, since its clips were cut to the old size.
    prims_.clear();
    w_ = std::max(0, w);
    h_ = std::max(0, h);
    frame_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0u);
}

// Replaces pixels instead of blending, and the colour's alpha is not used.
void Raster::fill(Rgba8 c, const Box* area) {
    Prim p;
    p.kind = Prim::Fill;
    p.color = c;
    p.clip = area ? Box{std::max(0, area->x0), std::max(0, area->y0), std::min(w_, area->x1), std::min(h_, area->y1)}
                  : Box{0, 0, w_, h_};
    if (p.clip.empty()) return;
    // A fill of everything makes what came before it invisible.
    if (p.clip.x0 == 0 && p.clip.y0 == 0 && p.clip.x1 == w_ && p.clip.y1 == h_) prims_.clear();
    prims_.push_back(p);
}

void Raster::draw(const Image* image, const Vertex* v, int vertexCount, const int* indices, int indexCount, int ox,
                  int oy, Box clip) {
    // Cutting the clip to the output here is what keeps later writes inside frame_.
    clip = {std::max(0, clip.x0), std::max(0, clip.y0), std::min(w_, clip.x1), std::min(h_, clip.y1)};
    if (clip.empty()) return;
    const int count = indices ? indexCount : vertexCount;
    // Without indices each corner has its own number, so no two triangles share corners below and
    // none are joined into rectangles.
    auto at = [&](int i) { return indices ? indices[i] : i; };
    // Two triangles in a row sharing two corners that make an axis-aligned rectangle (with
    // matching texture axes) are one rectangle; any other triangle is drawn on its own.
    int prev[3] = {-1, -1, -1};
    // prev holds one triangle that waits for a partner; -1 means none waits. One or two corners
    // left over at the end are ignored.
    for (int i = 0; i + 2 < count; i += 3) {
        const int k[3] = {at(i), at(i + 1), at(i + 2)};
        int shared = 0;
        for (int p : prev)
            if (p == k[0] || p == k[1] || p == k[2]) ++shared;
        if (prev[0] != -1 && shared == 2) {
            // For indices 0 1 2 and 0 2 3, the shared corners a and b are 0 and 2, c is the new
            // corner 3 and c2 is the old corner 1.
            int a = -1, b = -1, c = -1, c2 = -1;
            for (int p : prev) {
                if (p == k[0] || p == k[1] || p == k[2]) (a < 0 ? a : b) = p;
                else c2 = p;
            }
            for (int q : k)
                if (q != a && q != b) c = q;
            if (v[b].x < v[a].x) std::swap(a, b);  // measured from the top-left corner
            const int quad[4] = {a, b, c, c2};
            if (pushRect(image, v, quad, ox, oy, clip)) {
                // Both triangles are used up, so the next one must not pair with either.
                prev[0] = prev[1] = prev[2] = -1;
                continue;
            }
        }
        // No rectangle: the waiting triangle is recorded before the current one takes its place,
        // which keeps the drawing order.
        if (prev[0] != -1) pushTriangle(image, v[prev[0]], v[prev[1]], v[prev[2]], ox, oy, clip);
        prev[0] = k[0], prev[1] = k[1], prev[2] = k[2];
    }
    if (prev[0] != -1) pushTriangle(image, v[prev[0]], v[prev[1]], v[prev[2]], ox, oy, clip);
}

// Returns false, with nothing recorded, if the four corners do not form a suitable rectangle; the
// caller then falls back to triangles. True means handled, even when there was nothing visible to
// record.
bool Raster::pushRect(const Image* image, const Vertex* v, const int k[4], int ox, int oy, const Box& clip) {
    const Vertex& A = v[k[0]];
    const Vertex& B = v[k[1]];
    const Vertex& C = v[k[2]];
    const Vertex& D = v[k[3]];
    // The shared diagonal runs from top-left to bottom-right (either way round).
    const float ddx = B.x - A.x, ddy = B.y - A.y;
    // draw() has made A the left end, so a diagonal that rises to the right fails here and is
    // drawn as two triangles.
    if (ddx == 0.f || ddy == 0.f || (ddx > 0.f) != (ddy > 0.f)) return false;
    // A corner must take its x from one end of the diagonal and its y from the other, with u and v
    // following. The comparisons are exact, so a slight rotation sends the shape to
    // pushTriangle().
    auto corner = [&](const Vertex& P) {
        const bool xA = P.x == A.x, xB = P.x == B.x, yA = P.y == A.y, yB = P.y == B.y;
        if (!((xA && yB) || (xB && yA))) return false;
        if (image) {
            if (P.u != (xA ? A.u : B.u) || P.v != (yA ? A.v : B.v)) return false;
        }
        return true;
    };
    if (!corner(C) || !corner(D) || (C.x == D.x)) return false;
    auto sameColor = [&](const Vertex& P) { return P.r == A.r && P.g == A.g && P.b == A.b && P.a == A.a; };
    // Rectangles carry a single colour; gradients need the interpolation that triangles do.
    if (!sameColor(B) || !sameColor(C) || !sameColor(D)) return false;

    Prim p;
    p.clip = clip;
    p.color = {A.r, A.g, A.b, A.a};
    // From corner A across to B, then turned to positive sizes (a flip where the texture runs
    // the other way), in the order and float steps SDL used.
    float fx = A.x, fy = A.y, fw = B.x - A.x, fh = B.y - A.y;
    if (fw < 0.f) fx += fw, fw = -fw;
    if (fh < 0.f) fy += fh, fh = -fh;
    // The fraction is cut off before the viewport's offset is added: 10.7 with an offset of 100
    // lands on 110.
    p.dx = static_cast<int>(fx) + ox;
    p.dy = static_cast<int>(fy) + oy;
    if (!image) {
        p.kind = Prim::FillRect;
        // Keeps thin lines visible: a width of 0.4 still draws one pixel. Textured rectangles have
        // no such minimum.
        p.dw = std::max(static_cast<int>(fw), 1);
        p.dh = std::max(static_cast<int>(fh), 1);
        if (p.color.a == 0) return true;
        prims_.push_back(p);
        return true;
    }
    p.kind = Prim::Blit;
    p.image = image;
    p.dw = static_cast<int>(fw);
    p.dh = static_cast<int>(fh);
    // The source size is negative where the texture runs backwards. On a 64-texel image, u from
    // 0.75 to 0.25 gives sx = 48 and sw = -32, which becomes a flip with sx = 16 and sw = 32.
    p.sx = static_cast<int>(A.u * static_cast<float>(image->w));
    p.sy = static_cast<int>(A.v * static_cast<float>(image->h));
    p.sw = static_cast<int>(B.u * static_cast<float>(image->w) - static_cast<float>(p.sx));
    p.sh = static_cast<int>(B.v * static_cast<float>(image->h) - static_cast<float>(p.sy));
    p.flipX = (p.sw < 0) != (B.x < A.x);
    p.flipY = (p.sh < 0) != (B.y < A.y);
    if (p.sw < 0) p.sx += p.sw, p.sw = -p.sw;
    if (p.sh < 0) p.sy += p.sh, p.sh = -p.sh;
    p.spills = p.dx < 0 || p.dy < 0 || p.dx + p.dw > w_ || p.dy + p.dh > h_;
    // Source outside the texture is cut off.
    if (p.sx < 0) p.sw += p.sx, p.sx = 0;
    if (p.sy < 0) p.sh += p.sy, p.sy = 0;
    // Together with the cuts above, this keeps runBlit() inside the image. The destination keeps
    // its size, so the remaining source is stretched over it.
    p.sw = std::min(p.sw, image->w - p.sx);
    p.sh = std::min(p.sh, image->h - p.sy);
    if (p.dw <= 0 || p.dh <= 0 || p.sw <= 0 || p.sh <= 0 || p.color.a == 0) return true;
    prims_.push_back(p);
    return true;
}

void Raster::pushTriangle(const Image* image, const Vertex& a, const Vertex& b, const Vertex& c, int ox, int oy,
                          const Box& clip) {
    Prim p;
    p.kind = Prim::Triangle;
    p.image = image;
    p.clip = clip;
    const Vertex* vs[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const Vertex& v = *vs[i];
        // In doubled coordinates the corners are even and pixel centres are odd, at 2x + 1, so
        // edge tests at centres need no fractions.
        p.X[i] = 2 * (static_cast<int>(v.x) + ox);
        p.Y[i] = 2 * (static_cast<int>(v.y) + oy);
        p.C[i] = {v.r, v.g, v.b, v.a};
        if (image) {
            p.S[i] = static_cast<int>(v.u * static_cast<float>(image->w));
            p.T[i] = static_cast<int>(v.v * static_cast<float>(image->h));
        }
    }
    if (image) {
        // Whole texels at the corners; the far end of a span is exclusive, so the corners at
        // the largest coordinate step back one texel.
        auto inclusive = [](int (&c)[3], int size) {
            const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
            for (int& x : c) {
                // On a 64-texel image, corners at 0, 64 and 64 become 0, 63 and 63. If all three
                // are equal there is no far end, and the value is kept.
                if (hi > lo && x == hi) --x;
                // Values between the corners cannot leave the corners' range, so runTriangle()
                // reads texels without checking each one.
                x = std::clamp(x, 0, size - 1);
            }
        };
        inclusive(p.S, image->w);
        inclusive(p.T, image->h);
    }
    auto cross = [&] {
        return static_cast<i64>(p.X[1] - p.X[0]) * (p.Y[2] - p.Y[0]) -
               static_cast<i64>(p.Y[1] - p.Y[0]) * (p.X[2] - p.X[0]);
    };
    p.area = cross();
    // A triangle without area covers nothing, and area is a divisor later.
    if (p.area == 0) return;
    // Swapping two corners with everything attached to them reverses the winding, so the inside
    // has positive edge values whichever way the caller ordered the corners.
    if (p.area < 0) {
        std::swap(p.X[1], p.X[2]);
        std::swap(p.Y[1], p.Y[2]);
        std::swap(p.S[1], p.S[2]);
        std::swap(p.T[1], p.T[2]);
        std::swap(p.C[1], p.C[2]);
        p.area = -p.area;
    }
    p.uniform = p.C[0] == p.C[1] && p.C[1] == p.C[2];
    p.color = p.C[0];
    if (p.uniform && p.color.a == 0) return;
    // Bounding box in pixels, cut to the clip.
    const int minX = std::min({p.X[0], p.X[1], p.X[2]}) / 2, maxX = (std::max({p.X[0], p.X[1], p.X[2]}) + 1) / 2;
    const int minY = std::min({p.Y[0], p.Y[1], p.Y[2]}) / 2, maxY = (std::max({p.Y[0], p.Y[1], p.Y[2]}) + 1) / 2;
    p.clip = {std::max(clip.x0, minX), std::max(clip.y0, minY), std::min(clip.x1, maxX + 1),
              std::min(clip.y1, maxY + 1)};
    if (p.clip.empty()) return;
    prims_.push_back(p);
}

// ---- replay ---------------------------------------------------------------------------------

namespace {

// The rows y0 to y1 passed to the run functions are already cut to both the band and the
// primitive's clip.
void runFill(const Raster::Prim& p, std::uint32_t* frame, int stride, int y0, int y1) {
    const std::uint32_t c = (std::uint32_t{p.color.r} << 16) | (std::uint32_t{p.color.g} << 8) | p.color.b;
    for (int y = y0; y < y1; ++y) std::fill(frame + y * stride + p.clip.x0, frame + y * stride + p.clip.x1, c);
}

void runFillRect(const Raster::Prim& p, std::uint32_t* frame, int stride, int y0, int y1) {
    const int x0 = std::max(p.clip.x0, p.dx), x1 = std::min(p.clip.x1, p.dx + p.dw);
    y0 = std::max(y0, p.dy);
    y1 = std::min(y1, p.dy + p.dh);
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t r = p.color.r, g = p.color.g, b = p.color.b, a = p.color.a;
    if (a == 255) {
        const std::uint32_t c = (r << 16) | (g << 8) | b;
        for (int y = y0; y < y1; ++y) std::fill(frame + y * stride + x0, frame + y * stride + x1, c);
        return;
    }
    for (int y = y0; y < y1; ++y)
        for (std::uint32_t *d = frame + y * stride + x0, *e = frame + y * stride + x1; d < e; ++d)
            *d = blendFillRect(*d, r, g, b, a);
}

void runBlit(const Raster::Prim& p, std::uint32_t* frame, int stride, int y0, int y1) {
    const int x0 = std::max(p.clip.x0, p.dx), x1 = std::min(p.clip.x1, p.dx + p.dw);
    y0 = std::max(y0, p.dy);
    y1 = std::min(y1, p.dy + p.dh);
    if (x1 <= x0 || y1 <= y0) return;
    const Image& img = *p.image;
    const std::uint32_t cr = p.color.r, cg = p.color.g, cb = p.color.b, ca = p.color.a;
    // Only with no tint and full alpha may an opaque texel be copied as it is.
    const bool plain = (cr & cg & cb & ca) == 255;
    // Destination column/row (from the rectangle's own corner) to source column/row.
    const int n = x1 - x0;
    // The tables are built once for all rows of the band. Each thread needs its own, because
    // several threads may run this function at the same time.
    thread_local std::vector<int> colIndex, colFrac;
    const bool scaled = p.sw != p.dw || p.sh != p.dh;
    const bool linear = scaled && img.linear;
    // SDL scaled flipped or spilling rectangles into a scratch picture first, then copied that.
    const bool unscaledCopy = !scaled || p.flipX || p.flipY || p.spills;
    // Flipping happens on the destination position, before scaling: in a width of 10, column 0
    // takes the source of column 9.
    auto mirror = [](int i, int len, bool flip) { return flip ? len - 1 - i : i; };
    colIndex.resize(static_cast<std::size_t>(n));
    colFrac.assign(static_cast<std::size_t>(n), 0);
    if (linear) {
        const LinearSteps across(p.sw, p.dw);
        for (int i = 0; i < n; ++i) {
            int index = 0;
            across.at(mirror(x0 + i - p.dx, p.dw, p.flipX), index, colFrac[static_cast<std::size_t>(i)]);
            colIndex[static_cast<std::size_t>(i)] = p.sx + index;
        }
    } else {
        // Nearest texel at the pixel's centre, in 16.16 steps. Two texels over 4 pixels give inc =
        // 32768 and the columns 0, 0, 1, 1. Rounding inc down keeps the last column below sw.
        const i64 inc = (static_cast<i64>(p.sw) << 16) / p.dw;
        for (int i = 0; i < n; ++i) {
            const i64 j = mirror(x0 + i - p.dx, p.dw, p.flipX);
            colIndex[static_cast<std::size_t>(i)] =
                p.sx + (scaled ? static_cast<int>((inc / 2 + j * inc) >> 16) : static_cast<int>(j));
        }
    }
    // dh, like dw above, is at least 1 because pushRect() drops empty rectangles.
    const i64 incY = (static_cast<i64>(p.sh) << 16) / p.dh;
    const LinearSteps down(p.sh, p.dh);
    for (int y = y0; y < y1; ++y) {
        const int j = mirror(y - p.dy, p.dh, p.flipY);
        std::uint32_t* d = frame + y * stride + x0;
        if (linear) {
            int sy = 0, fy = 0;
            down.at(j, sy, fy);
            sy += p.sy;
            const std::uint32_t* r0 = img.px.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(img.w);
            // With no fraction the same row serves twice, as there may be no row below it.
            const std::uint32_t* r1 = fy ? r0 + img.w : r0;
            for (int i = 0; i < n; ++i) {
                const int sx = colIndex[static_cast<std::size_t>(i)], fx = colFrac[static_cast<std::size_t>(i)];
                const std::uint32_t t =
                    (fx | fy) == 0 ? r0[sx]
                                   : bilinear(r0[sx], r0[sx + (fx ? 1 : 0)], r1[sx], r1[sx + (fx ? 1 : 0)],
                                              static_cast<std::uint32_t>(fx), static_cast<std::uint32_t>(fy));
                if (plain) blendPixelAlpha(d[i], t);
                else blendTexel(d[i], t, cr, cg, cb, ca);
            }
        } else {
            const int sy = p.sy + (scaled ? static_cast<int>((incY / 2 + j * incY) >> 16) : j);
            const std::uint32_t* row = img.px.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(img.w);
            for (int i = 0; i < n; ++i) {
                const std::uint32_t t = row[colIndex[static_cast<std::size_t>(i)]];
                const std::uint32_t ta = t >> 24;
                if (ta == 0) continue;
                // The top byte is masked off because frame pixels carry no alpha.
                if (plain && ta == 255) d[i] = t & 0xffffff;
                else if (plain && unscaledCopy) blendPixelAlpha(d[i], t);
                else blendTexel(d[i], t, cr, cg, cb, ca);
            }
        }
    }
}

void runTriangle(const Raster::Prim& p, std::uint32_t* frame, int stride, int y0, int y1) {
    y0 = std::max(y0, p.clip.y0);
    y1 = std::min(y1, p.clip.y1);
    if (y1 <= y0) return;
    // Edge i is opposite corner i; e_i(p) >= 0 inside. Pixels on an edge belong to the triangle
    // only if the edge is a top or a left one.
    i64 ex[3], ey[3], ec[3];
    int bias[3];
    for (int i = 0; i < 3; ++i) {
        const int a = (i + 1) % 3, b = (i + 2) % 3;
        const i64 dx = p.X[b] - p.X[a], dy = p.Y[b] - p.Y[a];
        // e(P) = dx * (P.y - a.y) - dy * (P.x - a.x) = ex * P.x + ey * P.y + ec
        ex[i] = -dy;
        ey[i] = dx;
        ec[i] = -dx * p.Y[a] + dy * p.X[a];
        // Edge values are whole numbers, so a bias of 1 accepts 0 on top and left edges, while
        // other edges need at least 1. Two triangles that share an edge therefore draw a pixel on
        // it once, without a gap or a double blend.
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        bias[i] = topLeft ? 1 : 0;
    }
    const Image* img = p.image;
    const bool plain = p.uniform && (p.color.r & p.color.g & p.color.b & p.color.a) == 255;
    for (int y = y0; y < y1; ++y) {
        const i64 py = 2 * y + 1;
        // Value at pixel x: c + d * x (pixel centre 2x + 1).
        i64 c[3], d[3];
        int lo = p.clip.x0, hi = p.clip.x1 - 1;
        // Each edge narrows the span lo..hi. The loop may stop with some of c and d unset, but
        // then lo > hi skips the row before they are read.
        for (int i = 0; i < 3 && lo <= hi; ++i) {
            d[i] = 2 * ex[i];
            c[i] = ex[i] + ey[i] * py + ec[i];
            const i64 cc = c[i] + bias[i];  // covered iff cc + d * x >= 1
            if (d[i] == 0) {
                // A horizontal edge has the same value along the row, so it hides all of it or
                // nothing.
                if (cc < 1) lo = hi + 1;
            } else if (d[i] > 0) {
                // The division rounded up gives the first covered pixel: with d = 4 and cc = -9,
                // need is floor(13 / 4) = 3, and -9 + 4 * 3 = 3 is the first value to reach 1.
                const i64 need = floorDiv(1 - cc + d[i] - 1, d[i]);
                // Limited to hi + 1 while still 64-bit, so the cast to int cannot overflow.
                if (need > lo) lo = static_cast<int>(std::min<i64>(need, hi + 1));
            } else {
                // The last covered pixel: with d = -4 and cc = 10, most is floor(9 / 4) = 2.
                const i64 most = floorDiv(cc - 1, -d[i]);
                if (most < hi) hi = static_cast<int>(std::max<i64>(most, lo - 1));
            }
        }
        if (lo > hi) continue;
        std::uint32_t* row = frame + y * stride;
        // Weights at the span start and their steps.
        const i64 w0 = c[0] + d[0] * lo, w1 = c[1] + d[1] * lo, w2 = c[2] + d[2] * lo;
        // The three weights add up to p.area, so the weighted sum divided by it is the value at
        // the pixel. The sums are 128-bit because a weight times a texel coordinate can outgrow 64
        // bits in huge triangles.
        auto attr = [&](int a0, int a1, int a2, Stepper& s) {
            s.start(static_cast<i128>(w0) * a0 + static_cast<i128>(w1) * a1 + static_cast<i128>(w2) * a2,
                    static_cast<i128>(d[0]) * a0 + static_cast<i128>(d[1]) * a1 + static_cast<i128>(d[2]) * a2,
                    p.area);
        };
        Stepper cr, cg, cb, ca;
        if (!p.uniform) {
            attr(p.C[0].r, p.C[1].r, p.C[2].r, cr);
            attr(p.C[0].g, p.C[1].g, p.C[2].g, cg);
            attr(p.C[0].b, p.C[1].b, p.C[2].b, cb);
            attr(p.C[0].a, p.C[1].a, p.C[2].a, ca);
        }
        auto colorStep = [&] {
            if (!p.uniform) cr.step(), cg.step(), cb.step(), ca.step();
        };
        auto r = [&] { return static_cast<std::uint32_t>(p.uniform ? p.color.r : cr.q); };
        auto g = [&] { return static_cast<std::uint32_t>(p.uniform ? p.color.g : cg.q); };
        auto b = [&] { return static_cast<std::uint32_t>(p.uniform ? p.color.b : cb.q); };
        auto a = [&] { return static_cast<std::uint32_t>(p.uniform ? p.color.a : ca.q); };
        if (!img) {
            // The colour steps along with x on each turn; skipping one would shift the gradient
            // for the rest of the span.
            for (int x = lo; x <= hi; ++x, colorStep()) row[x] = blendFillTriangle(row[x], r(), g(), b(), a());
            continue;
        }
        Stepper s, t;
        attr(p.S[0], p.S[1], p.S[2], s);
        attr(p.T[0], p.T[1], p.T[2], t);
        const std::uint32_t* px = img->px.data();
        const auto iw = static_cast<std::size_t>(img->w);
        // Both the whole step and the remainder must be 0, as a remainder alone would still change
        // the row after some pixels.
        if (p.uniform && t.dq == 0 && t.dr == 0) {
            // The texel row stays put along the span (upright sprites): only the column steps.
            const std::uint32_t* src = px + static_cast<std::size_t>(t.q) * iw;
            const std::uint32_t tr = p.color.r, tg = p.color.g, tb = p.color.b, ta = p.color.a;
            if (plain) {
                for (int x = lo; x <= hi; ++x, s.step()) {
                    const std::uint32_t texel = src[s.q];
                    const std::uint32_t al = texel >> 24;
                    if (al == 255) row[x] = texel & 0xffffff;
                    else if (al != 0) blendTexel(row[x], texel, 255, 255, 255, 255);
                }
            } else {
                for (int x = lo; x <= hi; ++x, s.step()) {
                    const std::uint32_t texel = src[s.q];
                    if (texel >> 24) blendTexel(row[x], texel, tr, tg, tb, ta);
                }
            }
            continue;
        }
        // The steppers advance in the loop header, so the continue for an empty texel does not
        // lose a step.
        for (int x = lo; x <= hi; ++x, s.step(), t.step(), colorStep()) {
            const std::uint32_t texel = px[static_cast<std::size_t>(t.q) * iw + static_cast<std::size_t>(s.q)];
            const std::uint32_t ta = texel >> 24;
            if (ta == 0) continue;
            if (plain && ta == 255) row[x] = texel & 0xffffff;
            else blendTexel(row[x], texel, r(), g(), b(), a());
        }
    }
}

}  // namespace

void Raster::runBand(int y0, int y1) {
    // Recorded order matters, since each blend reads what earlier primitives left in the frame.
    for (const Prim& p : prims_) {
        const int a = std::max(y0, p.clip.y0), b = std::min(y1, p.clip.y1);
        if (a >= b) continue;
        switch (p.kind) {
            case Prim::Fill: runFill(p, frame_.data(), w_, a, b); break;
            case Prim::FillRect: runFillRect(p, frame_.data(), w_, a, b); break;
            case Prim::Blit: runBlit(p, frame_.data(), w_, a, b); break;
            case Prim::Triangle: runTriangle(p, frame_.data(), w_, a, b); break;
        }
    }
}

void Raster::flush() {
    if (prims_.empty() || h_ == 0) {
        prims_.clear();
        return;
    }
    // Rounded up, so the last band may be shorter: 1080 rows make 34 bands, the last with 24 rows.
    const int bands = (h_ + kBandRows - 1) / kBandRows;
    pool_->run(bands, [this](int band) { runBand(band * kBandRows, std::min(h_, (band + 1) * kBandRows)); });
    // Once the list is empty, no pointers to images remain, and the caller may change or free
    // them.
    prims_.clear();
}

}  // namespace engine::soft
