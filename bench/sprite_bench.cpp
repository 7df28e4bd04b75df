// 2000 atlas sprites a frame at 1920x1080, headless: our whole draw list (object walk, sorting,
// projection, batching) drawn by the headless renderer (our CPU rasteriser), against a bare loop
// that hands the very same quads to SDL_RenderGeometry on SDL's software renderer, set up as the
// headless renderer was before it had its own rasteriser. The pictures must be the same bytes.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/atlas_index.hpp"
#include "engine/assets/image.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_renderer.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/engine_types.hpp"

namespace {

constexpr int kSprites = 2000;
const char* const kArt[] = {"ui/coin",         "ui/icon_food",   "ui/icon_energy", "kitchen/cookie",
                            "kitchen/crumb",   "bathroom/bubble", "ui/lock",        "ui/icon_clean",
                            "pet/pupil",       "pet/cheek",      "lab/sparkle",    "ui/bar_back"};

// Forwards to a headless renderer and, while asked, keeps a copy of every drawGeometry call.
class Recorder : public engine::Renderer {
public:
    struct Call {
        engine::TextureId texture;
        std::vector<engine::Vertex> vertices;
        std::vector<int> indices;
    };
    engine::HeadlessRenderer inner{1920, 1080};
    bool recording = false;
    bool discard = false;  // drop the geometry: what is left is the engine's own work
    std::vector<Call> calls;

    std::string name() const override { return inner.name(); }
    engine::TextureId createTexture(int w, int h, const std::uint8_t* p, bool lin) override {
        return inner.createTexture(w, h, p, lin);
    }
    bool updateTexture(engine::TextureId id, const std::uint8_t* p) override { return inner.updateTexture(id, p); }
    void destroyTexture(engine::TextureId id) override { inner.destroyTexture(id); }
    glm::ivec2 textureSize(engine::TextureId id) const override { return inner.textureSize(id); }
    std::size_t textureCount() const override { return inner.textureCount(); }
    void beginFrame() override { inner.beginFrame(); }
    void clear(engine::Rgba8 c, std::optional<engine::PixelRect> a) override { inner.clear(c, a); }
    void setViewport(std::optional<engine::PixelRect> v) override { inner.setViewport(v); }
    void setClip(std::optional<engine::PixelRect> c) override { inner.setClip(c); }
    void drawGeometry(engine::TextureId t, const engine::Vertex* v, int n, const int* idx, int ni) override {
        if (recording) calls.push_back({t, {v, v + n}, {idx, idx + ni}});
        if (!discard) inner.drawGeometry(t, v, n, idx, ni);
    }
    bool readPixels(std::vector<std::uint8_t>& px, int& w, int& h) override { return inner.readPixels(px, w, h); }
    void present() override { inner.present(); }
    glm::ivec2 outputSize() const override { return inner.outputSize(); }
};

// The same scene every run: sprites over the whole screen on a few layers and orders.
void buildScene(engine::World& w, float scale) {
    auto* cam = w.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>()->orthographicSize = 5.4f;
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.f;
    };
    for (int i = 0; i < kSprites; ++i) {
        auto* g = w.createObject("s");
        g->transform().setPosition({next() * 19.2f - 9.6f, next() * 10.8f - 5.4f, next()});
        g->transform().setLocalEulerAngles({0, 0, next() * 360.f});
        g->transform().setLocalScale({scale, scale, 1});
        auto* s = g->addComponent<engine::SpriteRenderer>();
        s->sprite = kArt[i % (sizeof(kArt) / sizeof(kArt[0]))];
        s->setSortingLayerName(i % 3 == 0 ? "Items" : "Default");
        s->setSortingOrder(static_cast<int>(next() * 4));
    }
}

struct Fixture {
    engine::World world;
    Recorder* recorder = nullptr;
    engine::RenderService* render = nullptr;
    explicit Fixture(float scale) {
        engine::registerEngineTypes();
        world.makeCurrent();
        engine::Screen::of(world).setSize(1920, 1080);
        render = &engine::RenderService::of(world);
        auto rec = std::make_unique<Recorder>();
        recorder = rec.get();
        render->setRenderer(std::move(rec));
        buildScene(world, scale);
    }
};

// Arg: sprite scale in percent. At 100 the software fill dominates both loops; at 10 the
// sprites are a few pixels and what is left is the per-sprite cost of each path.
void BM_SpriteDrawList_2000(benchmark::State& state) {
    Fixture f(static_cast<float>(state.range(0)) / 100.f);
    if (f.render->textures().atlasSpriteCount() == 0) {
        state.SkipWithError("no cooked atlas: build wobble_art first");
        return;
    }
    f.render->drawNow();  // uploads the pages once
    for (auto _ : state) {
        f.render->drawNow();
        f.recorder->present();  // flushes SDL's queue: the frame is really drawn
    }
    state.counters["drawCalls"] = f.render->lastStats().drawCalls;
    state.counters["sprites/s"] = benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate);
}

// The engine's share alone: object walk, sorting, projection and batching, no rasterising.
void BM_SpriteDrawList_2000_NoRaster(benchmark::State& state) {
    Fixture f(1.f);
    f.render->drawNow();
    f.recorder->discard = true;
    for (auto _ : state) f.render->drawNow();
    state.counters["sprites/s"] = benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate);
}

// The bare loop: SDL's software renderer set up as the headless one was (opaque target texture,
// ARGB pages, blended), fed the recorded calls as SDL_Vertex arrays built beforehand.
void BM_BareSdlRenderGeometry_SameQuads(benchmark::State& state) {
    Fixture f(static_cast<float>(state.range(0)) / 100.f);
    if (f.render->textures().atlasSpriteCount() == 0) {
        state.SkipWithError("no cooked atlas: build wobble_art first");
        return;
    }
    f.render->drawNow();
    f.recorder->recording = true;
    f.render->drawNow();
    f.recorder->recording = false;

    SDL_Surface* host = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(host);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, 1920, 1080);
    SDL_SetRenderTarget(r, target);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    // The atlas pages, uploaded like the engine does.
    const auto atlas = engine::AtlasIndex::load(std::filesystem::path(WOBBLE_COOKED_DIR) / "atlas" / "atlas.json");
    std::vector<SDL_Texture*> pages;
    for (std::size_t i = 0; i < atlas->pages().size(); ++i) {
        auto img = engine::Image::loadPng(atlas->pagePath(static_cast<int>(i)));
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, img->width, img->height);
        SDL_UpdateTexture(t, nullptr, img->pixels.data(), img->width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        pages.push_back(t);
    }
    // The engine's id of each page, to give every recorded call its page here.
    std::vector<engine::TextureId> engineIds;
    for (std::size_t i = 0; i < pages.size(); ++i)
        engineIds.push_back(f.render->textures().bind(*f.recorder, f.render->textures().atlasPage(static_cast<int>(i))));
    struct Batch {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;
    for (const auto& c : f.recorder->calls) {
        const auto page = static_cast<std::size_t>(std::find(engineIds.begin(), engineIds.end(), c.texture) -
                                                   engineIds.begin());
        Batch b{page < pages.size() ? pages[page] : nullptr, {}, c.indices};
        for (const auto& v : c.vertices) b.vertices.push_back({{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}});
        batches.push_back(std::move(b));
    }
    auto drawBare = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawColor(r, 48, 77, 120, 255);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);  // the camera's clear, as the engine does it
        SDL_RenderFillRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        for (const Batch& b : batches)
            SDL_RenderGeometry(r, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                               static_cast<int>(b.indices.size()));
    };
    for (auto _ : state) {
        drawBare();
        SDL_RenderPresent(r);
    }
    state.counters["drawCalls"] = static_cast<double>(batches.size());
    // Both paths must have drawn the same picture, or the comparison means nothing.
    std::vector<std::uint8_t> bare(1920 * 1080 * 4), ours;
    drawBare();
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, bare.data(), 1920 * 4);
    int w = 0, h = 0;
    f.render->drawNow();
    f.recorder->readPixels(ours, w, h);
    state.counters["samePicture"] = bare == ours ? 1 : 0;
    for (SDL_Texture* t : pages) SDL_DestroyTexture(t);
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(host);
}

BENCHMARK(BM_SpriteDrawList_2000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlRenderGeometry_SameQuads)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteDrawList_2000_NoRaster)->Unit(benchmark::kMillisecond);

}  // namespace
