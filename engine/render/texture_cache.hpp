#pragma once
// Textures and sprites for drawing. Pixels are kept in memory and uploaded to the renderer on
// first use, so textures can be made before there is a renderer (headless runs make one only
// when pixels are asked for) and survive a change of renderer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/page_file.hpp"
#include "engine/base/math.hpp"
#include "engine/platform/renderer.hpp"

namespace engine {

class AtlasIndex;

/// A picture the renderer can draw. Run-time textures clamp at their edges and filter linearly.
class Texture {
public:
    Texture(int w, int h, std::vector<std::uint8_t> rgba);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    /// Straight-alpha RGBA, top row first (what was given, not the upload copy).
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Replaces the pixels; a different size is allowed. Uploaded again at the next draw.
    void setPixels(int w, int h, std::vector<std::uint8_t> rgba);

private:
    friend class TextureCache;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
};

/// A sprite ready to draw: its texture, the texture coordinates of its region (v = 0 at the
/// top of the page), its size in world units and its pivot (fraction from the bottom left).
struct SpriteFrame {
    std::string name;
    const Texture* texture = nullptr;  ///< nullptr = plain white
    Vec2 uvTopLeft{0, 0};
    Vec2 uvBottomRight{1, 1};
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool missing = false;  ///< the "__missing" stand-in was given for an unknown name
};

class TextureCache {
public:
    /// Reads the cooked atlas from WOBBLE_COOKED_DIR/atlas/atlas.json when first needed.
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Uses another atlas index file (tests); forgets the sprites found so far.
    void setAtlasFile(std::filesystem::path file);

    /// The sprite of that atlas name; an unknown name logs one line (once per name) and gives
    /// the magenta "__missing" region. Pointers stay valid while the cache lives.
    const SpriteFrame& sprite(std::string_view name);
    /// The sprite, or nullptr (no log) when the atlas has none of that name.
    const SpriteFrame* findSprite(std::string_view name);
    /// Changes whenever sprites found earlier may have gone (a new atlas file): holders of
    /// SpriteFrame pointers look them up again.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }
    /// The texture of an atlas page (nullptr when there is no such page).
    [[nodiscard]] const Texture* atlasPage(int index);
    /// How many sprites the atlas holds (0 when there is no atlas).
    [[nodiscard]] std::size_t atlasSpriteCount();

    /// A texture from w*h straight-alpha RGBA pixels (nullptr = transparent), clamped and
    /// linearly filtered. Freed when the last holder lets it go.
    std::shared_ptr<Texture> createTexture(int w, int h, const std::uint8_t* rgba);

    /// The renderer's id for a texture, uploading it if it changed (nullptr = white). Used by
    /// RenderContext.
    TextureId bind(Renderer& renderer, const Texture* texture);
    /// Frees the uploads of run-time textures nobody holds any more (once a frame).
    void collectGarbage();
    /// Frees every upload (the renderer is about to go away or change).
    void releaseUploads();
    /// Uploads still held on the current renderer (tests).
    [[nodiscard]] std::size_t uploadCount() const { return uploads_.size(); }
    /// The files the atlas pages uploaded on the current renderer were read from (packed
    /// copies where there were), by page (a 2048 px page holds 16 MB there).
    [[nodiscard]] std::vector<std::filesystem::path> uploadedPageFiles() const;

    /// A scene came: the pages the next drawn frame does not use are let go after it
    /// (endDrawnFrame), so a run holds only the pages of the scene on screen. A page needed
    /// again later is read again from its file.
    void sweepPagesAfterNextFrame() { sweepPending_ = true; }
    /// Called after each drawn frame.
    void endDrawnFrame();

private:
    struct Upload {
        TextureId id = 0;
        std::uint64_t version = 0;
        std::weak_ptr<Texture> owner;  // expired: run-time texture let go
        bool kept = false;
        int page = -1;                  // atlas page index, for pages
        std::filesystem::path file;     // the page's file read
        std::uint64_t lastDrawn = 0;    // drawn frame that last bound it
    };
    void loadAtlas();
    const SpriteFrame& missingFrame();
    std::vector<std::uint8_t> uploadPixels(const Texture& t, int& w, int& h) const;

    std::filesystem::path atlasFile_;
    bool atlasTried_ = false;
    std::shared_ptr<const AtlasIndex> atlas_;
    std::vector<std::unique_ptr<Texture>> pages_;  // null until a sprite on the page is used
    std::unordered_map<std::string, std::unique_ptr<SpriteFrame>> frames_;
    std::unique_ptr<SpriteFrame> fallbackMissing_;
    std::shared_ptr<Texture> magenta_;
    std::set<std::string, std::less<>> reportedMissing_;
    std::unordered_map<const Texture*, Upload> uploads_;
    std::vector<std::weak_ptr<Texture>> runtime_;
    Renderer* renderer_ = nullptr;
    bool nearestSampling_ = false;
    std::uint64_t generation_ = 1;
    std::uint64_t drawnFrame_ = 1;
    bool sweepPending_ = false;
    PageScratch pageScratch_;  // held from a frame's first page read to the frame's end
};

}  // namespace engine
