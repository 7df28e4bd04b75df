#pragma once
// Packs sprite rectangles onto atlas pages and builds the pages' pixels. Used by the
// build-time atlas cook and by anything that assembles an atlas at run time.
#include <span>
#include <string>
#include <vector>

#include "engine/assets/image.hpp"

namespace engine {

struct PackSize {
    int width = 0;
    int height = 0;
};

/// Where one rectangle went: its page and the top-left corner of its content (padding excluded).
struct PackPlacement {
    int page = -1;
    int x = 0;
    int y = 0;
};

struct PackOptions {
    int maxPageSize = 2048;  ///< pages are square at most this size
    int padding = 2;         ///< border kept around each rectangle, on every side
};

struct PackResult {
    std::vector<PackPlacement> placements;  ///< one per input, in input order
    std::vector<PackSize> pages;            ///< each the smallest power of two (or the maximum) that holds its rects
    std::string error;                      ///< set when something cannot be placed
    int failed = -1;                        ///< the input that could not be placed
    [[nodiscard]] bool ok() const { return error.empty(); }
};

/// Packs every rectangle, largest first, onto as few pages as it can. Deterministic.
PackResult packRects(std::span<const PackSize> sizes, const PackOptions& options = {});

/// Copies `sprite` onto `page` with its top-left at (x, y), and repeats its edge pixels
/// `extrude` pixels outward so that linear filtering at the border never samples a neighbour.
void blitExtruded(Image& page, const Image& sprite, int x, int y, int extrude);

/// Gives fully transparent pixels next to visible ones the colour of their visible
/// neighbours (alpha stays 0), so filtering a straight-alpha edge does not darken it.
void bleedIntoTransparent(Image& image, int passes = 4);

}  // namespace engine
