// The headless renderer replaced SDL's software renderer and must keep its picture: random
// single draws on both, byte for byte, for every route the game's drawing takes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/headless/headless_renderer.hpp"

namespace engine {
namespace {

// Small enough that the random shapes below often hang over an edge, so clipping is compared along
// with filling.
constexpr int kW = 48, kH = 40;

// SDL's software renderer set up as the headless renderer used to be.
struct SdlSoftware {
    // The three handles are initialised in the order they are declared, and each needs the one
    // before. The host surface is a single pixel because a software renderer must be given a
    // surface, while the drawing itself goes to target.
    SDL_Surface* host = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(host);
    // RGB888 keeps no alpha, so blending changes only the colour of the picture.
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kW, kH);
    SdlSoftware() {
        SDL_SetRenderTarget(r, target);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }
    // The texture goes first because destroying a renderer also destroys its textures, and the
    // host goes last because the renderer was made on it.
    ~SdlSoftware() {
        SDL_DestroyTexture(target);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(host);
    }
    // A copy would destroy the same SDL handles a second time.
    SdlSoftware(const SdlSoftware&) = delete;
    SdlSoftware& operator=(const SdlSoftware&) = delete;
};

enum class Route { PlainRect, TexturedRect, ScaledRect, PlainTriangle, TexturedTriangle, TurnedQuad, ShadedTriangle, Sprite };

// One draw call in neutral form, handed unchanged to both renderers. An empty idx means the
// vertices are taken in order, three to a triangle.
struct Draw {
    std::vector<Vertex> v;
    std::vector<int> idx;
    bool textured = true;
};

// Builds one random draw for a route. The values all come from the caller's generator, so adding
// or removing a random call here changes every case that follows it.
Draw makeDraw(Route route, std::mt19937& rng, int tw, int th) {
    auto real = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto whole = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    auto byte = [&] { return static_cast<std::uint8_t>(whole(0, 255)); };
    // Values in braces are evaluated left to right, so the channels take their random bytes in a
    // fixed order. One colour in three is made opaque here, and the next line turns one in four
    // into plain opaque white, which leaves the texture untinted.
    Rgba8 c{byte(), byte(), byte(), whole(0, 2) == 0 ? std::uint8_t{255} : byte()};
    if (whole(0, 3) == 0) c = {255, 255, 255, 255};
    Draw d;
    // The tint is read from c when a vertex is added, so a change of c affects only the vertices
    // added after it.
    auto vert = [&](float x, float y, float u, float v) { d.v.push_back({x, y, c.r, c.g, c.b, c.a, u, v}); };
    // Corners start as far as 5 pixels outside the top and left edges and can end near 70 by 62,
    // well past the 48 by 40 target.
    const float x0 = real(-5, 40), y0 = real(-5, 32), x1 = x0 + real(1, 30), y1 = y0 + real(1, 30);
    // Texture sub-rectangles on whole texels, as atlas regions are.
    const int a = whole(0, tw - 1), b = whole(a + 1, tw), e = whole(0, th - 1), f = whole(e + 1, th);
    // With tw 8, a 2 and b 6, u runs from 0.25 to 0.75. Since b is at least a + 1, the region is
    // never empty.
    const float u0 = static_cast<float>(a) / static_cast<float>(tw), u1 = static_cast<float>(b) / static_cast<float>(tw);
    const float v0 = static_cast<float>(e) / static_cast<float>(th), v1 = static_cast<float>(f) / static_cast<float>(th);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const std::vector<int> quad = {0, 1, 2, 0, 2, 3};
    // Flipped rectangles went through SDL's rotation path, which we follow only untinted and
    // with a source at least two texels across (one, after float rounding, can be none).
    const bool flippable = b - a >= 2 && f - e >= 2;
    // Has to run before the vert calls of the same draw, which copy c.
    auto flipped = [&] { c = {255, 255, 255, 255}; };
    switch (route) {
        case Route::PlainRect:
            d.textured = false;
            vert(x0, y0, 0, 0), vert(x1, y0, 0, 0), vert(x1, y1, 0, 0), vert(x0, y1, 0, 0);
            d.idx = quad;
            break;
        case Route::TexturedRect: {  // copied 1:1
            // Whole positions and a size equal to the texel count put each texel on exactly one
            // pixel: texels 2 to 6 cover 4 pixels.
            const float x = std::floor(x0), y = std::floor(y0);
            const auto w = static_cast<float>(b - a), h = static_cast<float>(f - e);
            vert(x, y, u0, v0), vert(x + w, y, u1, v0), vert(x + w, y + h, u1, v1), vert(x, y + h, u0, v1);
            d.idx = quad;
            break;
        }
        case Route::ScaledRect: {  // also flipped, as mirrored pictures are
            const bool fx = flippable && whole(0, 1), fy = flippable && whole(0, 1);
            if (fx || fy) flipped();
            // Swapping the texture ends mirrors the picture while the corners stay in place: with
            // fx set, the left edge samples u1 and the right edge u0.
            const float ua = fx ? u1 : u0, ub = fx ? u0 : u1, va = fy ? v1 : v0, vb = fy ? v0 : v1;
            vert(x0, y0, ua, va), vert(x1, y0, ub, va), vert(x1, y1, ub, vb), vert(x0, y1, ua, vb);
            d.idx = quad;
            break;
        }
        case Route::PlainTriangle:
        case Route::TexturedTriangle:
        case Route::ShadedTriangle:
            d.textured = route != Route::PlainTriangle;
            for (int k = 0; k < 3; ++k) {
                // Corners may fall outside the target and in either winding, and the texture
                // coordinates need not meet texel edges. No indices are added.
                vert(real(-5, 50), real(-5, 45), real(0, 1), real(0, 1));
                // Changes the stored vertex and not c, so red and alpha differ from corner to
                // corner and have to be interpolated.
                if (route == Route::ShadedTriangle) d.v.back().r = byte(), d.v.back().a = whole(0, 1) ? 255 : byte();
            }
            break;
        case Route::TurnedQuad: {
            const float cx = real(5, 40), cy = real(5, 35), rad = real(3, 20), turn = real(0, 6.28f);
            for (int k = 0; k < 4; ++k) {
                // Steps of a quarter turn (1.5708 is about pi / 2) place the corners on a circle,
                // giving a turned square. Corners 0 to 3 take (u0, v0), (u1, v0), (u1, v1) and
                // (u0, v1).
                const float t = turn + static_cast<float>(k) * 1.5708f;
                vert(cx + rad * std::cos(t), cy + rad * std::sin(t), k == 1 || k == 2 ? u1 : u0, k >= 2 ? v1 : v0);
            }
            d.idx = quad;
            break;
        }
        case Route::Sprite:  // bottom-left first, as sprites are emitted, or mirrored
            // Starting at the bottom left makes the shared diagonal run from bottom left to top
            // right, the other one than in the rectangle routes. The mirrored branch swaps the x
            // positions and keeps the order of the texture coordinates.
            if (!flippable || whole(0, 1))
                vert(x0, y1, u0, v1), vert(x1, y1, u1, v1), vert(x1, y0, u1, v0), vert(x0, y0, u0, v0);
            else flipped(), vert(x1, y1, u0, v1), vert(x0, y1, u1, v1), vert(x0, y0, u1, v0), vert(x1, y0, u0, v0);
            d.idx = quad;
            break;
    }
    return d;
}

TEST(HeadlessRenderer, DrawsWhatSdlsSoftwareRendererDrew) {
    const struct {
        Route route;
        const char* name;
    } routes[] = {{Route::PlainRect, "plain rectangle"},     {Route::TexturedRect, "rectangle copied 1:1"},
                  {Route::ScaledRect, "scaled rectangle"},   {Route::PlainTriangle, "plain triangle"},
                  {Route::TexturedTriangle, "textured triangle"}, {Route::TurnedQuad, "turned quad"},
                  {Route::ShadedTriangle, "triangle with corner colours"}, {Route::Sprite, "sprite"}};
    // A fixed seed repeats the same cases on each run, so a reported failure can be reproduced.
    std::mt19937 rng(2024);
    for (const auto& route : routes) {
        int failures = 0;
        std::string first;
        for (int n = 0; n < 60; ++n) {
            const int tw = std::uniform_int_distribution<int>(1, 24)(rng);
            const int th = std::uniform_int_distribution<int>(1, 24)(rng);
            const bool linear = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(tw * th * 4));
            for (auto& b : rgba) b = static_cast<std::uint8_t>(rng() & 0xff);
            for (std::size_t i = 3; i < rgba.size(); i += 4)
                if (rng() % 3 == 0) rgba[i] = rng() % 2 ? 0 : 255;  // many clear and solid texels, as in art
            // ARGB8888 is a packed 32-bit value with alpha in the top byte: the bytes 10 20 30 ff
            // in rgba become ff102030.
            std::vector<std::uint32_t> argb(static_cast<std::size_t>(tw * th));
            for (std::size_t i = 0; i < argb.size(); ++i)
                argb[i] = std::uint32_t{rgba[i * 4 + 3]} << 24 | std::uint32_t{rgba[i * 4]} << 16 |
                          std::uint32_t{rgba[i * 4 + 1]} << 8 | rgba[i * 4 + 2];
            const Rgba8 bg{static_cast<std::uint8_t>(rng() & 0xff), static_cast<std::uint8_t>(rng() & 0xff),
                           static_cast<std::uint8_t>(rng() & 0xff), 255};
            const Draw d = makeDraw(route.route, rng, tw, th);

            // Both renderers are made anew for each case, so no state carries over from an earlier
            // draw.
            SdlSoftware sdl;
            SDL_Texture* st = SDL_CreateTexture(sdl.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, th);
            SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(st, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_UpdateTexture(st, nullptr, argb.data(), tw * 4);
            SDL_SetRenderDrawColor(sdl.r, bg.r, bg.g, bg.b, 255);
            SDL_RenderClear(sdl.r);
            std::vector<SDL_Vertex> sv;
            for (const Vertex& v : d.v) sv.push_back({{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}});
            const int* idx = d.idx.empty() ? nullptr : d.idx.data();
            SDL_RenderGeometry(sdl.r, d.textured ? st : nullptr, sv.data(), static_cast<int>(sv.size()), idx,
                               static_cast<int>(d.idx.size()));
            // RGBA32 means red, green, blue, alpha in memory order on any machine, which lets the
            // two buffers be compared as bytes.
            std::vector<std::uint8_t> want(kW * kH * 4), got;
            SDL_RenderReadPixels(sdl.r, nullptr, SDL_PIXELFORMAT_RGBA32, want.data(), kW * 4);
            SDL_DestroyTexture(st);

            HeadlessRenderer ours(kW, kH, 1);
            const TextureId tex = ours.createTexture(tw, th, rgba.data(), linear);
            ours.beginFrame();
            ours.clear(bg);
            // An untextured draw is a null texture for SDL and kWhiteTexture here.
            ours.drawGeometry(d.textured ? tex : kWhiteTexture, d.v.data(), static_cast<int>(d.v.size()), idx,
                              static_cast<int>(d.idx.size()));
            int w = 0, h = 0;
            ASSERT_TRUE(ours.readPixels(got, w, h));
            // The increment runs only when the pictures differ, and its old value is 0 just once,
            // so failures counts them all while first describes the earliest.
            if (got != want && failures++ == 0) {
                first = std::to_string(tw) + "x" + std::to_string(th) + (linear ? " linear" : " nearest") + ":";
                for (const Vertex& v : d.v)
                    first += " (" + std::to_string(v.x) + ", " + std::to_string(v.y) + " uv " + std::to_string(v.u) +
                             ", " + std::to_string(v.v) + " rgba " + std::to_string(v.r) + " " + std::to_string(v.g) +
                             " " + std::to_string(v.b) + " " + std::to_string(v.a) + ")";
            }
        }
        // Checked after all 60 cases and without stopping, so a broken route neither hides the
        // others nor prints a message per case.
        EXPECT_EQ(failures, 0) << route.name << "; the first: " << first;
    }
}

}  // namespace
}  // namespace engine
