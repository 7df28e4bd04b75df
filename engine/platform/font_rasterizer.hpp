#pragma once
// Text to RGBA pixels with SDL2_ttf: one face plus a fallback face for glyphs it lacks
// (Quicksand has no symbols such as a heart; DejaVu Sans has them). Results are cached.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/renderer.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string fontPath = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    int pixelSize = 48;
    Rgba8 color{255, 255, 255, 255};
    TextAlign align = TextAlign::Left;  ///< of the lines within the text's width
    int wrapWidth = 0;                  ///< in pixels; 0 breaks only at "\n"
};

/// Rasterised text: straight-alpha RGBA, as wide as its widest line.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    int baseline = 0;    ///< pixels from the top to the first line's baseline
    int lineHeight = 0;  ///< distance between two lines' baselines
    int lineCount = 0;
};

class FontRasterizer {
public:
    static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// `cacheBytes` bounds the pixels kept for reuse (least recently used go first).
    explicit FontRasterizer(std::string fallbackFontPath = kFallbackFont, std::size_t cacheBytes = 32u << 20);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    /// The text as pixels (UTF-8; invalid bytes show as U+FFFD). Empty text gives a 0x0 bitmap.
    std::shared_ptr<const TextBitmap> render(std::string_view utf8, const TextStyle& style);
    /// The size render() would produce, without rasterising.
    glm::ivec2 measure(std::string_view utf8, const TextStyle& style);
    /// The lines render() would produce, after wrapping (for tests and editors).
    std::vector<std::string> wrapLines(std::string_view utf8, const TextStyle& style);

    [[nodiscard]] std::size_t cacheEntries() const { return lru_.size(); }
    [[nodiscard]] std::size_t cacheHits() const { return hits_; }
    void clearCache();

private:
    struct Run {
        TTF_Font* font;
        std::string utf8;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int width = 0, ascent = 0, lineHeight = 0;
    };
    struct Faces {
        TTF_Font* primary = nullptr;
        TTF_Font* fallback = nullptr;
    };
    struct Entry {
        std::string key;
        std::shared_ptr<const TextBitmap> bitmap;
    };

    TTF_Font* openFont(const std::string& path, int size);
    Faces faces(const TextStyle& style);
    Layout layout(std::string_view utf8, const TextStyle& style);
    void evictTo(std::size_t budget);

    std::string fallbackPath_;
    std::size_t cacheBudget_;
    std::size_t cacheBytes_ = 0;
    std::size_t hits_ = 0;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // nullptr: failed to open
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace engine
