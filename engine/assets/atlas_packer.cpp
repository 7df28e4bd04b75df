/*
 * Places rectangles on atlas pages without overlap, and writes sprite pixels and border colours
 * into images. packRects checks its input, fills full-size pages in largest-first order, then
 * repacks each page alone into the smallest candidate size that takes it. Both stages ask
 * Page::bestFit for a free rectangle and then call Page::place to cut the used area out of the
 * free list. Placements keep the input's indices and point at the sprite itself, inside its
 * padding. The two image functions share no state with the packing.
 */
#include "engine/assets/atlas_packer.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace engine {
namespace {

// Edges are half-open: a rectangle at x 0 with w 10 and a neighbour at x 10 touch but do not
// overlap.
struct Rect {
    int x, y, w, h;
    [[nodiscard]] bool contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    [[nodiscard]] bool overlaps(const Rect& o) const {
        return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h;
    }
};

// One page as a set of maximal free rectangles (the "max rects" method).
struct Page {
    // These rectangles may overlap each other, so place must cut every one that the new rectangle
    // reaches, not just the chosen one.
    std::vector<Rect> free;

    Page(int w, int h) : free{{0, 0, w, h}} {}

    // Best short side fit: the free rectangle that leaves the smallest leftover on its
    // shorter side. Returns its index, or -1.
    [[nodiscard]] int bestFit(int w, int h, long& scoreShort, long& scoreLong) const {
        int best = -1;
        for (int i = 0; i < static_cast<int>(free.size()); ++i) {
            const Rect& f = free[i];
            if (f.w < w || f.h < h) continue;
            // For a 30x20 request, a free 100x25 leaves 70 and 5 while a free 40x40 leaves 10 and
            // 20; 5 beats 10, so the first is taken. The scores mean something only when the
            // result is not -1.
            long s = std::min(f.w - w, f.h - h), l = std::max(f.w - w, f.h - h);
            if (best < 0 || s < scoreShort || (s == scoreShort && l < scoreLong)) {
                best = i;
                scoreShort = s;
                scoreLong = l;
            }
        }
        return best;
    }

    void place(const Rect& used) {
        std::vector<Rect> next;
        next.reserve(free.size() + 4);
        for (const Rect& f : free) {
            if (!f.overlaps(used)) {
                next.push_back(f);
                continue;
            }
            // What remains of f is up to four full-length strips, which may overlap at the
            // corners. Taking 30x20 from the origin of a 100x100 page leaves {30, 0, 70, 100} and
            // {0, 20, 100, 80}.
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
        }
        // Drop free rectangles that another one contains; keep the first of equal ones.
        free.clear();
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool redundant = false;
            for (std::size_t j = 0; j < next.size() && !redundant; ++j) {
                if (i == j || !next[j].contains(next[i])) continue;
                // Equal rectangles contain each other; the j < i test drops only the later one,
                // where otherwise both would go.
                redundant = !next[i].contains(next[j]) || j < i;
            }
            if (!redundant) free.push_back(next[i]);
        }
    }
};

// Packs the padded sizes of `items` into one bin; false if they do not all fit.
bool packBin(std::span<const PackSize> sizes, const std::vector<std::size_t>& items, int pad, int binW, int binH,
             std::vector<PackPlacement>& placements, int pageIndex) {
    Page page(binW, binH);
    for (std::size_t index : items) {
        const int w = sizes[index].width + 2 * pad, h = sizes[index].height + 2 * pad;
        long s = 0, l = 0;
        const int f = page.bestFit(w, h, s, l);
        // Placements written so far stay changed, so the caller passes a copy it can throw away.
        if (f < 0) return false;
        const Rect at{page.free[f].x, page.free[f].y, w, h};
        page.place(at);
        placements[index] = {pageIndex, at.x + pad, at.y + pad};
    }
    return true;
}

}  // namespace

PackResult packRects(std::span<const PackSize> sizes, const PackOptions& options) {
    PackResult result;
    result.placements.resize(sizes.size());
    const int pad = std::max(0, options.padding);
    const int limit = options.maxPageSize;

    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PackSize& s = sizes[i];
        if (s.width <= 0 || s.height <= 0) {
            result.error = "rectangle " + std::to_string(i) + " has no area";
            result.failed = static_cast<int>(i);
            return result;
        }
        // This check guarantees that an empty page can take any rectangle in the fill below. A
        // 60x30 sprite with padding 2 needs a 64x34 slot.
        if (s.width + 2 * pad > limit || s.height + 2 * pad > limit) {
            result.error = "rectangle " + std::to_string(i) + " (" + std::to_string(s.width) + "x" +
                           std::to_string(s.height) + ") does not fit a " + std::to_string(limit) +
                           " page with " + std::to_string(pad) + " px padding";
            result.failed = static_cast<int>(i);
            return result;
        }
    }

    // Largest first packs tightest; ties keep input order so the output never wanders.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // The longer side decides first, then the area: 100x10 goes before 90x90.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const PackSize &x = sizes[a], &y = sizes[b];
        int mx = std::max(x.width, x.height), my = std::max(y.width, y.height);
        if (mx != my) return mx > my;
        return static_cast<long>(x.width) * x.height > static_cast<long>(y.width) * y.height;
    });

    // First fill full-size pages, earliest page first...
    std::vector<Page> pages;
    std::vector<std::vector<std::size_t>> members;
    for (std::size_t index : order) {
        const int w = sizes[index].width + 2 * pad, h = sizes[index].height + 2 * pad;
        int pageIndex = -1, freeIndex = -1;
        // The first page with room is taken, even if a later one would fit tighter.
        for (int p = 0; p < static_cast<int>(pages.size()) && pageIndex < 0; ++p) {
            long s = 0, l = 0;
            const int f = pages[p].bestFit(w, h, s, l);
            if (f >= 0) {
                pageIndex = p;
                freeIndex = f;
            }
        }
        if (pageIndex < 0) {
            pages.emplace_back(limit, limit);
            members.emplace_back();
            pageIndex = static_cast<int>(pages.size()) - 1;
            long s = 0, l = 0;
            // Cannot be -1: the padded size was checked against the limit above.
            freeIndex = pages.back().bestFit(w, h, s, l);
        }
        Page& page = pages[pageIndex];
        const Rect at{page.free[freeIndex].x, page.free[freeIndex].y, w, h};
        page.place(at);
        members[pageIndex].push_back(index);
        result.placements[index] = {pageIndex, at.x + pad, at.y + pad};
    }

    // ...then give each page the smallest size its own sprites pack into.
    std::vector<PackSize> bins;
    for (int w = 1; w < limit; w *= 2)
        for (int h = 1; h < limit; h *= 2) bins.push_back({w, h});
    for (int side = 1; side < limit; side *= 2) {
        bins.push_back({side, limit});
        bins.push_back({limit, side});
    }
    // Full-width pages also come in eighths of the limit between the powers of two: a page
    // that just misses 2048x1024 takes 2048x1280 (10 MB uploaded) rather than 2048x2048 (16 MB).
    for (int side = limit / 2 + limit / 8; side < limit && limit % 8 == 0; side += limit / 8) {
        // A limit of 2048 gives sides 1280, 1536 and 1792. The limit % 8 test also keeps a limit
        // under 8 from stepping by zero for ever.
        bins.push_back({side, limit});
        bins.push_back({limit, side});
    }
    // Smallest area first, then the squarer shape, then the wider: 64x64, 128x32, 32x128. The
    // search below keeps the first bin that packs, so this order is the preference.
    std::stable_sort(bins.begin(), bins.end(), [](PackSize a, PackSize b) {
        const long areaA = static_cast<long>(a.width) * a.height, areaB = static_cast<long>(b.width) * b.height;
        if (areaA != areaB) return areaA < areaB;
        if (std::max(a.width, a.height) != std::max(b.width, b.height))
            return std::max(a.width, a.height) < std::max(b.width, b.height);
        return a.width > b.width;
    });
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The total area and the largest width and height rule out hopeless bins without a trial;
        // passing them does not yet prove a fit.
        long area = 0;
        int minW = 0, minH = 0;
        for (std::size_t index : members[p]) {
            area += static_cast<long>(sizes[index].width + 2 * pad) * (sizes[index].height + 2 * pad);
            minW = std::max(minW, sizes[index].width + 2 * pad);
            minH = std::max(minH, sizes[index].height + 2 * pad);
        }
        // If no candidate packs, the placements from the first fill are already valid for a
        // full-size page.
        PackSize chosen{limit, limit};
        for (PackSize bin : bins) {
            if (static_cast<long>(bin.width) * bin.height < area || bin.width < minW || bin.height < minH) continue;
            // A failed trial is dropped whole, leaving the earlier placements untouched.
            std::vector<PackPlacement> trial = result.placements;
            if (packBin(sizes, members[p], pad, bin.width, bin.height, trial, static_cast<int>(p))) {
                result.placements = std::move(trial);
                chosen = bin;
                break;
            }
        }
        result.pages.push_back(chosen);
    }
    return result;
}

// Clamping the source coordinates repeats the border pixels outward: with width 10 and extrude 2,
// dx -2 and -1 read column 0, dx 10 and 11 read column 9. Target pixels off the page are skipped.
// An extrude no larger than the packing's padding stays inside the sprite's own slot.
void blitExtruded(Image& page, const Image& sprite, int x, int y, int extrude) {
    if (sprite.empty()) return;
    for (int dy = -extrude; dy < sprite.height + extrude; ++dy) {
        const int ty = y + dy;
        if (ty < 0 || ty >= page.height) continue;
        const int sy = std::clamp(dy, 0, sprite.height - 1);
        for (int dx = -extrude; dx < sprite.width + extrude; ++dx) {
            const int tx = x + dx;
            if (tx < 0 || tx >= page.width) continue;
            const int sx = std::clamp(dx, 0, sprite.width - 1);
            std::memcpy(page.at(tx, ty), sprite.at(sx, sy), 4);
        }
    }
}

// Gives fully transparent pixels the average colour of their known neighbours, reaching one pixel
// further out per pass. Alpha stays 0, so the picture's outline does not change.
void bleedIntoTransparent(Image& image, int passes) {
    if (image.empty()) return;
    const int w = image.width, h = image.height;
    // 0: transparent and still without a colour; 1: has a colour to give.
    std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) known[i] = image.pixels[static_cast<std::size_t>(i) * 4 + 3] > 0;

    std::vector<std::uint8_t> next;
    for (int pass = 0; pass < passes; ++pass) {
        // New pixels are marked in next only, so a pass averages just the colours known before it
        // began. Marking them in known would let colour run along the scan direction within one
        // pass.
        next = known;
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[static_cast<std::size_t>(y) * w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                        if (!known[static_cast<std::size_t>(ny) * w + nx]) continue;
                        const std::uint8_t* p = image.at(nx, ny);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                if (n == 0) continue;
                std::uint8_t* p = image.at(x, y);
                p[0] = static_cast<std::uint8_t>(r / n);
                p[1] = static_cast<std::uint8_t>(g / n);
                p[2] = static_cast<std::uint8_t>(b / n);
                next[static_cast<std::size_t>(y) * w + x] = 1;
                changed = true;
            }
        }
        known.swap(next);
        // Without a change no later pass could do more, as when the image is wholly transparent or
        // already filled.
        if (!changed) break;
    }
}

}  // namespace engine
