/*
 * Turns sprite names into frames and textures into renderer ids, doing the costly work on first
 * use. A name lookup loads the atlas index and builds a SpriteFrame that points at a page Texture
 * holding no pixels; bind() later reads the page file or uploads the run-time pixels. Uploads are
 * keyed by texture address and checked by version, so changed pixels are sent again. Run-time
 * uploads end in collectGarbage() once their owner is gone, while pages go in endDrawnFrame()
 * after a requested sweep. Both depend on what bind() recorded.
 */
#include "engine/render/texture_cache.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/atlas_index.hpp"
#include "engine/assets/image.hpp"
#include "engine/base/large_block.hpp"
#include "engine/base/log.hpp"

namespace engine {
namespace {

// Versions are unique over the run, so a new texture at a freed one's address never matches
// the freed one's upload.
std::uint64_t nextVersion() {
    static std::uint64_t v = 0;
    // The first version is 1, so the 0 of a default Upload matches no texture.
    return ++v;
}

// Atlas indexes are read-only data; every cache of the process shares each one.
std::shared_ptr<const AtlasIndex> sharedAtlas(const std::filesystem::path& file) {
    // Keyed by the path as given and held until the process ends, so later changes to a file
    // already loaded are not picked up.
    static std::map<std::filesystem::path, std::shared_ptr<const AtlasIndex>> loaded;
    auto it = loaded.find(file);
    if (it != loaded.end()) return it->second;
    std::shared_ptr<const AtlasIndex> atlas;
    if (auto index = AtlasIndex::load(file)) atlas = std::make_shared<const AtlasIndex>(std::move(*index));
    loaded.emplace(file, atlas);  // a failure is remembered too: one log line, not one per cache
    return atlas;
}

// Where the renderer samples nearest (the software one), a small run-time texture is enlarged
// with bilinear filtering and clamped edges, so that it looks as it would filtered linearly.
constexpr int kSmoothSide = 128;
// Limits the cost of enlarging: a 64x64 texture is the largest square that qualifies, and it
// doubles to 128x128.
constexpr int kMaxSmoothPixels = 64 * 64;

// Maps each output pixel's centre back into the source and blends the four nearest texels. With k
// = 4, X = 0 gives sx = -0.375, so x0 = -1 and fx = 0.625; both columns clamp to 0 and the edge
// colour is kept. The source must hold w*h*4 bytes.
std::vector<std::uint8_t> enlarge(const std::vector<std::uint8_t>& src, int w, int h, int k) {
    const int W = w * k, H = h * k;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 4);
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<float>(src[(static_cast<std::size_t>(y) * w + x) * 4 + c]);
    };
    for (int Y = 0; Y < H; ++Y) {
        const float sy = (static_cast<float>(Y) + 0.5f) / static_cast<float>(k) - 0.5f;
        const int y0 = static_cast<int>(std::floor(sy));
        const float fy = sy - static_cast<float>(y0);
        for (int X = 0; X < W; ++X) {
            const float sx = (static_cast<float>(X) + 0.5f) / static_cast<float>(k) - 0.5f;
            const int x0 = static_cast<int>(std::floor(sx));
            const float fx = sx - static_cast<float>(x0);
            const float wts[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
            // Premultiplied, so transparent texels do not bleed their colour into the edge.
            float acc[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                const float a = texel(xs[i], ys[i], 3) / 255.f;
                for (int c = 0; c < 3; ++c) acc[c] += wts[i] * texel(xs[i], ys[i], c) * a;
                acc[3] += wts[i] * a;
            }
            std::uint8_t* o = &out[(static_cast<std::size_t>(Y) * W + X) * 4];
            // Dividing by the summed alpha returns to straight alpha. Opaque red at weight 0.375
            // beside transparent texels sums to 95.625 and 0.375, giving red 255 and alpha 96.
            // Zero alpha would divide by zero, so it becomes black.
            for (int c = 0; c < 3; ++c)
                o[c] = acc[3] > 0 ? static_cast<std::uint8_t>(std::clamp(acc[c] / acc[3] + 0.5f, 0.f, 255.f)) : 0;
            o[3] = static_cast<std::uint8_t>(std::clamp(acc[3] * 255.f + 0.5f, 0.f, 255.f));
        }
    }
    return out;
}

}  // namespace

// The buffer length is not checked against the size; atlas pages use this to exist with a size and
// no pixels.
Texture::Texture(int w, int h, std::vector<std::uint8_t> rgba)
    : width_(std::max(0, w)), height_(std::max(0, h)), pixels_(std::move(rgba)), version_(nextVersion()) {}

// The object keeps its address, so frames pointing at it stay usable; the new version is what
// makes bind() replace the old upload.
void Texture::setPixels(int w, int h, std::vector<std::uint8_t> rgba) {
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    pixels_ = std::move(rgba);
    version_ = nextVersion();
}

TextureCache::TextureCache() : atlasFile_(std::filesystem::path(WOBBLE_COOKED_DIR) / "atlas" / "atlas.json") {}

TextureCache::~TextureCache() = default;  // the renderer's copies go with the renderer

void TextureCache::setAtlasFile(std::filesystem::path file) {
    atlasFile_ = std::move(file);
    atlasTried_ = false;
    atlas_.reset();
    frames_.clear();
    for (auto& p : pages_) uploads_.erase(p.get());
    pages_.clear();
    reportedMissing_.clear();
    // Holders may still have pointers to the frames cleared above; the new generation tells them
    // to look up again, even when the name is unchanged.
    ++generation_;
}

void TextureCache::loadAtlas() {
    if (atlasTried_) return;
    // Set before loading, so a failed load is not tried again until setAtlasFile resets it.
    atlasTried_ = true;
    atlas_ = sharedAtlas(atlasFile_);
    if (!atlas_) return;
    // Pages keep the order of the index, so a sprite's page number is valid in both lists.
    for (const AtlasPage& p : atlas_->pages()) pages_.push_back(std::make_unique<Texture>(p.width, p.height,
                                                                                          std::vector<std::uint8_t>{}));
}

const Texture* TextureCache::atlasPage(int index) {
    loadAtlas();
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)].get()
                                                                 : nullptr;
}

std::size_t TextureCache::atlasSpriteCount() {
    loadAtlas();
    return atlas_ ? atlas_->sprites().size() : 0;
}

const SpriteFrame* TextureCache::findSprite(std::string_view name) {
    if (auto it = frames_.find(std::string(name)); it != frames_.end())
        return it->second->missing ? nullptr : it->second.get();  // a remembered stand-in is no find
    loadAtlas();
    const SpriteInfo* info = atlas_ ? atlas_->find(name) : nullptr;
    if (!info) return nullptr;
    const AtlasPage& page = atlas_->pages()[static_cast<std::size_t>(info->page)];
    auto f = std::make_unique<SpriteFrame>();
    f->name = info->name;
    f->texture = pages_[static_cast<std::size_t>(info->page)].get();
    const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
    // Pixel coordinates become fractions of the page: x = 128 and w = 64 on a 512-pixel-wide page
    // give u from 0.25 to 0.375.
    f->uvTopLeft = {static_cast<float>(info->x) / pw, static_cast<float>(info->y) / ph};
    f->uvBottomRight = {static_cast<float>(info->x + info->w) / pw, static_cast<float>(info->y + info->h) / ph};
    f->size = {static_cast<float>(info->w) / info->ppu, static_cast<float>(info->h) / info->ppu};
    f->pivot = info->pivot;
    // The pointer outlives the move and later rehashing, because the map owns the frame through a
    // unique_ptr and the frame itself does not move.
    const SpriteFrame* raw = f.get();
    frames_.emplace(std::string(name), std::move(f));
    return raw;
}

const SpriteFrame& TextureCache::missingFrame() {
    // Calls findSprite, not sprite(), which would come back here without end if the atlas lacked
    // this region.
    if (const SpriteFrame* m = findSprite(AtlasIndex::kMissing)) return *m;
    // No atlas at all (art not cooked): a plain magenta unit square.
    if (!fallbackMissing_) {
        const std::vector<std::uint8_t> magenta{255, 0, 255, 255};
        // The cache's list of run-time textures holds weak pointers, so magenta_ must own this one
        // to keep the fallback's raw pointer valid.
        magenta_ = createTexture(1, 1, magenta.data());
        fallbackMissing_ = std::make_unique<SpriteFrame>();
        fallbackMissing_->name = std::string(AtlasIndex::kMissing);
        fallbackMissing_->texture = magenta_.get();
        fallbackMissing_->missing = true;
    }
    return *fallbackMissing_;
}

const SpriteFrame& TextureCache::sprite(std::string_view name) {
    if (auto it = frames_.find(std::string(name)); it != frames_.end()) return *it->second;
    if (const SpriteFrame* f = findSprite(name)) return *f;
    if (reportedMissing_.insert(std::string(name)).second)
        log::warning("sprite \"", name, "\" is not in the atlas; drawing ", AtlasIndex::kMissing);
    // Remember the stand-in under the missing name, so the next lookup is one map probe.
    auto stand = std::make_unique<SpriteFrame>(missingFrame());
    // A copy of the atlas's own region is not flagged yet; without this, findSprite would report
    // the unknown name as found.
    stand->missing = true;
    const SpriteFrame* raw = stand.get();
    frames_.emplace(std::string(name), std::move(stand));
    return *raw;
}

std::shared_ptr<Texture> TextureCache::createTexture(int w, int h, const std::uint8_t* rgba) {
    // Clamping comes before the byte count, so a given buffer must cover the clamped size: even
    // 0x0 reads 4 bytes.
    w = std::max(1, w);
    h = std::max(1, h);
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    std::vector<std::uint8_t> px = rgba ? std::vector<std::uint8_t>(rgba, rgba + bytes) : std::vector<std::uint8_t>(bytes, 0);
    auto t = std::make_shared<Texture>(w, h, std::move(px));
    // A weak entry leaves the lifetime to the callers and still lets bind() find the owner of a
    // raw pointer.
    runtime_.push_back(t);
    return t;
}

std::vector<std::uint8_t> TextureCache::uploadPixels(const Texture& t, int& w, int& h) const {
    w = t.width_;
    h = t.height_;
    if (!nearestSampling_ || w * h > kMaxSmoothPixels) return t.pixels_;
    // The longer side sets a whole-number factor: 32x16 gives 4 and becomes 128x64, while 100x20
    // gives 1 and is uploaded as it is.
    const int k = std::max(1, kSmoothSide / std::max(w, h));
    if (k == 1) return t.pixels_;
    // One colour looks the same however it is sampled.
    bool uniform = true;
    // Compares each later pixel with the first one and stops at the first difference; a 1x1
    // texture counts as uniform.
    for (std::size_t i = 4; i + 3 < t.pixels_.size() && uniform; i += 4)
        uniform = std::equal(t.pixels_.begin() + static_cast<std::ptrdiff_t>(i),
                             t.pixels_.begin() + static_cast<std::ptrdiff_t>(i + 4), t.pixels_.begin());
    if (uniform) return t.pixels_;
    w *= k;
    h *= k;
    return enlarge(t.pixels_, t.width_, t.height_, k);
}

void TextureCache::releaseUploads() {
    // The ids are destroyed through the renderer that made them, so it must still be alive here.
    // Call this before destroying a renderer, not after.
    if (renderer_)
        for (auto& [tex, up] : uploads_) renderer_->destroyTexture(up.id);
    uploads_.clear();
    // With no renderer remembered, the next bind() counts as a change and works out the sampling
    // mode again.
    renderer_ = nullptr;
    pageScratch_.release();
}

void TextureCache::collectGarbage() {
    std::erase_if(runtime_, [](const std::weak_ptr<Texture>& w) { return w.expired(); });
    std::erase_if(uploads_, [&](auto& kv) {
        // An expired owner alone is not enough to free an upload: pages and textures made
        // elsewhere never had one, and kept marks them.
        if (kv.second.kept || !kv.second.owner.expired()) return false;
        if (renderer_) renderer_->destroyTexture(kv.second.id);
        return true;
    });
}

std::vector<std::filesystem::path> TextureCache::uploadedPageFiles() const {
    std::vector<std::pair<int, std::filesystem::path>> pages;
    // A page whose file could not be read has no recorded path, so the index's path is listed in
    // its place.
    for (const auto& [tex, up] : uploads_)
        if (up.page >= 0) pages.emplace_back(up.page, up.file.empty() ? atlas_->pagePath(up.page) : up.file);
    std::sort(pages.begin(), pages.end());
    std::vector<std::filesystem::path> files;
    for (auto& [page, file] : pages) files.push_back(std::move(file));
    return files;
}

void TextureCache::endDrawnFrame() {
    pageScratch_.release();
    if (sweepPending_) {
        sweepPending_ = false;
        std::erase_if(uploads_, [&](auto& kv) {
            // Run-time textures have page -1 and are passed over. If frame 8 is ending, a page
            // last bound in frame 7 is freed and one bound in frame 8 stays.
            if (kv.second.page < 0 || kv.second.lastDrawn == drawnFrame_) return false;
            if (renderer_) renderer_->destroyTexture(kv.second.id);
            return true;
        });
    }
    // Advances after the sweep; doing it earlier would make every page look unused.
    ++drawnFrame_;
}

TextureId TextureCache::bind(Renderer& renderer, const Texture* texture) {
    if (!texture) return kWhiteTexture;
    // Ids mean nothing to another renderer, so a change drops all uploads before any lookup.
    if (&renderer != renderer_) {
        releaseUploads();
        renderer_ = &renderer;
        nearestSampling_ = renderer.name() == "software";
    }
    auto it = uploads_.find(texture);
    if (it != uploads_.end() && it->second.version == texture->version_) {
        // Reused uploads need the stamp too, or the sweep would free a page that is on screen.
        it->second.lastDrawn = drawnFrame_;
        return it->second.id;
    }

    // This linear search runs only when an upload is needed, as current ones have already
    // returned.
    const auto pageIt = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.get() == texture; });
    const bool isPage = pageIt != pages_.end();
    const int pageIndex = isPage ? static_cast<int>(pageIt - pages_.begin()) : -1;
    // An entry still here has an outdated version: the pixels were replaced, or a new texture took
    // a freed one's address.
    if (it != uploads_.end()) {
        renderer.destroyTexture(it->second.id);
        uploads_.erase(it);
    }
    TextureId id = 0;
    std::filesystem::path pageFile;
    if (isPage) {
        // Decoded straight into the upload: pages are not kept in memory once uploaded.
        std::string why;
        pageFile = readAtlasPage(atlas_->pagePath(pageIndex), atlas_->pageKey(pageIndex), pageScratch_,
                                 [&](int w, int h, const std::uint8_t* px) {
                                     const LargeBlockScope large;  // the page's texture memory
                                     id = renderer.createTexture(w, h, px, true);
                                 },
                                 &why);
        if (pageFile.empty()) {
            log::error("atlas page ", atlas_->pagePath(pageIndex).string(), " cannot be read: ", why);
            // The blank keeps the page's size and is recorded like a normal upload, so an
            // unreadable file is not read again at each bind.
            const Image blank(texture->width_, texture->height_);
            id = renderer.createTexture(blank.width, blank.height, blank.pixels.data(), true);
        }
    } else {
        // The size sent may be larger than the texture's own; texture coordinates are fractions,
        // so frames need no adjustment.
        int w = 0, h = 0;
        const std::vector<std::uint8_t> px = uploadPixels(*texture, w, h);
        id = renderer.createTexture(w, h, px.data(), true);
    }
    Upload up;
    up.id = id;
    up.version = texture->version_;
    up.lastDrawn = drawnFrame_;
    up.page = pageIndex;
    up.file = std::move(pageFile);
    if (!isPage)
        for (const auto& wp : runtime_)
            if (auto sp = wp.lock(); sp.get() == texture) {
                up.owner = wp;
                break;
            }
    // Pages (until a scene change lets go of those not drawn), and textures made elsewhere,
    // stay uploaded while the cache lives.
    up.kept = up.owner.expired();
    uploads_[texture] = up;
    return id;
}

}  // namespace engine
