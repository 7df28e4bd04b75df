#pragma once
// Text as textures, cached per string and style (font, pixel size, wrap width, alignment).
// Text is rasterised white and tinted while drawing, so a colour change or a colour tween never
// rasterises again. One cache per World (in its service map); used by Text and WorldText.
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/platform/font_rasterizer.hpp"

namespace engine {

class Texture;
class World;

/// A rasterised text: its texture (nullptr for empty text) and its metrics in pixels.
struct TextTexture {
    std::shared_ptr<Texture> texture;
    int width = 0;
    int height = 0;
    int lineCount = 0;
    int lineHeight = 0;
};

class TextRenderCache {
public:
    /// The default face of UI text.
    static constexpr const char* kDefaultFont = "Quicksand-Bold";

    /// `budgetBytes` bounds the pixels kept for strings no component shows any more.
    explicit TextRenderCache(World& world, std::size_t budgetBytes = 16u << 20);
    ~TextRenderCache();
    TextRenderCache(const TextRenderCache&) = delete;
    TextRenderCache& operator=(const TextRenderCache&) = delete;

    /// The world's cache, made on first use.
    static TextRenderCache& of(World& world);

    /// The file of a font by name ("Quicksand-Bold", "ComicNeue-Bold", "DejaVuSans"): the
    /// cooked copy, else the system's. An unknown or unsafe name logs once and gives the default.
    std::string fontPath(std::string_view name);
    /// The text rasterised in white with that style (its colour is ignored).
    std::shared_ptr<const TextTexture> get(std::string_view text, const TextStyle& style);
    /// The pixel size get() would give, without rasterising.
    glm::ivec2 measure(std::string_view text, const TextStyle& style);
    /// The lines get() would draw.
    std::vector<std::string> wrapLines(std::string_view text, const TextStyle& style);

    [[nodiscard]] std::size_t entries() const { return lru_.size(); }
    /// How many get() calls were served from the cache.
    [[nodiscard]] std::size_t hits() const { return hits_; }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const TextTexture> value;
        std::size_t bytes;
    };
    void evict();

    World& world_;
    FontRasterizer fonts_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::size_t hits_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::unordered_map<std::string, std::string> fontPaths_;
};

}  // namespace engine
