/*
 * Keeps rasterised strings as textures, so a text shown again with the same style costs a lookup.
 * get() builds a key, returns the stored entry or renders and uploads a new one, then evicts the
 * least recently used entries beyond the byte budget. lru_ holds the entries and index_ points
 * into it, so both must change together. Font names are resolved to files separately and
 * remembered per name.
 */
#include "engine/ui/text_render_cache.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/assets/assets.hpp"
#include "engine/base/log.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {
namespace {

// The name is pasted into file paths, so anything that could change the folder, such as a slash or
// a dot, is refused.
bool plainFontName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Where Debian puts the faces the build copies, for runs without the cooked folder.
std::string systemFontPath(const std::string& name) {
    if (name.rfind("Quicksand-", 0) == 0) return "/usr/share/fonts/truetype/quicksand/" + name + ".ttf";
    if (name.rfind("ComicNeue-", 0) == 0) return "/usr/share/fonts/opentype/comic-neue/" + name + ".otf";
    if (name.rfind("DejaVuSans", 0) == 0) return "/usr/share/fonts/truetype/dejavu/" + name + ".ttf";
    return {};
}

// The text goes last because it may itself contain the separator. Colour is left out, as get()
// rasterises in white.
std::string keyOf(std::string_view text, const TextStyle& s) {
    std::string key = s.fontPath;
    key += '\x1f';
    key += std::to_string(s.pixelSize);
    key += '\x1f';
    key += std::to_string(s.wrapWidth);
    key += '\x1f';
    key += std::to_string(static_cast<int>(s.align));
    key += '\x1f';
    key.append(text);
    return key;
}

}  // namespace

// The rasteriser's own cache would hold a second copy of every bitmap: keep it small.
TextRenderCache::TextRenderCache(World& world, std::size_t budgetBytes)
    : world_(world), fonts_(FontRasterizer::kFallbackFont, 1u << 20), budget_(budgetBytes) {}

TextRenderCache::~TextRenderCache() = default;

TextRenderCache& TextRenderCache::of(World& world) {
    if (auto* c = world.service<TextRenderCache>()) return *c;
    return *world.setService<TextRenderCache>(std::make_shared<TextRenderCache>(world));
}

std::string TextRenderCache::fontPath(std::string_view name) {
    std::string n(name.empty() ? kDefaultFont : name);
    if (auto it = fontPaths_.find(n); it != fontPaths_.end()) return it->second;
    std::string path;
    if (plainFontName(n)) {
        Assets assets;
        for (const char* ext : {".ttf", ".otf"}) {
            const std::string rel = "fonts/" + n + ext;
            if (assets.exists(rel)) {
                if (auto p = assets.resolvePath(rel)) path = p->string();
                break;
            }
        }
        if (path.empty()) {
            std::error_code ec;
            path = systemFontPath(n);
            // The error_code overload reports failure as false instead of throwing.
            if (!path.empty() && !std::filesystem::exists(path, ec)) path.clear();
        }
    }
    if (path.empty()) {
        log::warning("text: unknown font \"", n, "\", using ", kDefaultFont);
        // The default font takes its system path unchecked; calling fontPath for it again would
        // recurse without end.
        path = n == kDefaultFont ? systemFontPath(n) : fontPath(kDefaultFont);
    }
    // Stored under the requested name, even when that fell back to the default, so the search and
    // the warning happen once per name.
    fontPaths_[n] = path;
    return path;
}

std::shared_ptr<const TextTexture> TextRenderCache::get(std::string_view text, const TextStyle& style) {
    TextStyle white = style;
    white.color = Rgba8{255, 255, 255, 255};
    const std::string key = keyOf(text, white);
    if (auto it = index_.find(key); it != index_.end()) {
        ++hits_;
        // splice moves the node without copying it, so the iterator held in index_ stays valid.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->value;
    }
    // Empty text or a failed render still gives an entry, with no texture and zero sizes, so
    // callers must check `texture` and not just the pointer.
    auto out = std::make_shared<TextTexture>();
    // Counting the key gives entries without pixels a weight too, so they also count towards the
    // budget.
    std::size_t bytes = key.size();
    if (!text.empty()) {
        const auto bmp = fonts_.render(text, white);
        if (bmp && bmp->width > 0 && bmp->height > 0) {
            out->texture =
                RenderService::of(world_).textures().createTexture(bmp->width, bmp->height, bmp->rgba.data());
            out->width = bmp->width;
            out->height = bmp->height;
            out->lineCount = bmp->lineCount;
            out->lineHeight = bmp->lineHeight;
            bytes += bmp->rgba.size();
        }
    }
    lru_.push_front({key, out, bytes});
    index_[key] = lru_.begin();
    bytes_ += bytes;
    // Runs after the new entry is at the front, which keeps it out of reach as eviction works from
    // the back.
    evict();
    return out;
}

void TextRenderCache::evict() {
    // The newest entry always stays, however large; components keep what they show alive.
    while (bytes_ > budget_ && lru_.size() > 1) {
        bytes_ -= lru_.back().bytes;
        // The key lives in the entry, so the index must be cleared before pop_back destroys it.
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

// Results are not cached here; Text::shownFontSize remembers its own outcome to avoid measuring on
// each call.
glm::ivec2 TextRenderCache::measure(std::string_view text, const TextStyle& style) {
    return fonts_.measure(text, style);
}

std::vector<std::string> TextRenderCache::wrapLines(std::string_view text, const TextStyle& style) {
    return fonts_.wrapLines(text, style);
}

}  // namespace engine
