#include "engine/platform/headless/headless_renderer.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/platform/png_writer.hpp"

namespace engine {
namespace {

struct Pixels {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::array<int, 4> at(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Pixels read(Renderer& r) {
    Pixels p;
    EXPECT_TRUE(r.readPixels(p.rgba, p.w, p.h));
    return p;
}

void expectNear(std::array<int, 4> got, std::array<int, 4> want, int tolerance = 2) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

// A quad from its four corners (clockwise from top-left), uv covering the whole texture.
std::array<Vertex, 4> quad(const std::array<glm::vec2, 4>& c, Rgba8 tint) {
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::array<Vertex, 4> v{};
    for (int i = 0; i < 4; ++i) v[i] = {c[i].x, c[i].y, tint.r, tint.g, tint.b, tint.a, uv[i].x, uv[i].y};
    return v;
}
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

void drawQuad(Renderer& r, TextureId tex, const std::array<glm::vec2, 4>& corners, Rgba8 tint) {
    auto v = quad(corners, tint);
    r.drawGeometry(tex, v.data(), 4, kQuadIndices, 6);
}

// 2x1 texture: a red texel and a white one.
TextureId redWhite(Renderer& r) {
    const std::uint8_t px[8] = {255, 0, 0, 255, 255, 255, 255, 255};
    return r.createTexture(2, 1, px, false);
}

// Draws the reference picture used by the determinism and PNG tests.
void drawScene(Renderer& r) {
    r.beginFrame();
    r.clear({20, 40, 60, 255});
    const TextureId tex = redWhite(r);
    drawQuad(r, tex, {{{10, 10}, {90, 10}, {90, 50}, {10, 50}}}, {255, 200, 100, 255});
    const float c = std::cos(0.5f) * 30, s = std::sin(0.5f) * 30;
    drawQuad(r, tex, {{{60 - c + s, 60 - s - c}, {60 + c + s, 60 + s - c}, {60 + c - s, 60 + s + c}, {60 - c - s, 60 - s + c}}},
             {255, 255, 255, 180});
    drawQuad(r, kWhiteTexture, {{{0, 70}, {40, 70}, {40, 100}, {0, 100}}}, {0, 255, 0, 128});
}

TEST(HeadlessRenderer, TintedTexturedQuadModulatesEachTexel) {
    HeadlessRenderer r(64, 64);
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    const TextureId tex = redWhite(r);
    ASSERT_NE(tex, 0u);
    drawQuad(r, tex, {{{8, 8}, {40, 8}, {40, 24}, {8, 24}}}, {128, 255, 255, 255});
    const Pixels p = read(r);
    ASSERT_EQ(p.w, 64);
    ASSERT_EQ(p.h, 64);
    expectNear(p.at(12, 16), {128, 0, 0, 255});      // red texel, red halved by the tint
    expectNear(p.at(36, 16), {128, 255, 255, 255});  // white texel takes the tint
    expectNear(p.at(4, 4), {0, 0, 0, 255});          // outside: untouched
    expectNear(p.at(45, 16), {0, 0, 0, 255});
}

TEST(HeadlessRenderer, RotatedQuadCoversADiamondNotItsBoundingBox) {
    HeadlessRenderer r(64, 64);
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    // SDL's software rasteriser samples triangles at u * (w - 1): a texture of a few texels
    // loses its last column, so this one is 16 wide (left half red, right half white).
    std::vector<std::uint8_t> px(16 * 16 * 4, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) px[(y * 16 + x) * 4 + 1] = px[(y * 16 + x) * 4 + 2] = 0;
    const TextureId tex = r.createTexture(16, 16, px.data(), false);
    // A square turned 45 degrees about (32, 32): corners 16 px from the centre on the axes.
    drawQuad(r, tex, {{{32, 16}, {48, 32}, {32, 48}, {16, 32}}}, {255, 255, 255, 255});
    const Pixels p = read(r);
    // u = (x + y - 48) / 32 inside: the top-left edge is red, the bottom-right edge white.
    expectNear(p.at(22, 32), {255, 0, 0, 255});
    expectNear(p.at(32, 20), {255, 0, 0, 255});
    expectNear(p.at(42, 32), {255, 255, 255, 255});
    expectNear(p.at(32, 44), {255, 255, 255, 255});
    // Corners of the bounding box are outside the diamond.
    expectNear(p.at(19, 19), {0, 0, 0, 255});
    expectNear(p.at(45, 45), {0, 0, 0, 255});
    expectNear(p.at(45, 19), {0, 0, 0, 255});
}

TEST(HeadlessRenderer, BlendsStraightAlphaAndHonoursTransparentTexels) {
    HeadlessRenderer r(32, 32);
    r.beginFrame();
    r.clear({0, 0, 200, 255});
    const std::uint8_t px[8] = {255, 255, 255, 0, 255, 0, 0, 128};  // transparent white, half red
    const TextureId tex = r.createTexture(2, 1, px, false);
    drawQuad(r, tex, {{{0, 0}, {32, 0}, {32, 16}, {0, 16}}}, {255, 255, 255, 255});
    drawQuad(r, kWhiteTexture, {{{0, 16}, {32, 16}, {32, 32}, {0, 32}}}, {255, 255, 0, 64});
    const Pixels p = read(r);
    expectNear(p.at(4, 8), {0, 0, 200, 255});           // alpha 0: nothing drawn
    expectNear(p.at(28, 8), {128, 0, 100, 255}, 3);     // half red over blue
    expectNear(p.at(16, 24), {64, 64, 150, 255}, 3);    // quarter yellow over blue
}

TEST(HeadlessRenderer, ViewportOffsetsVerticesAndClipAndAreaClearStayInside) {
    HeadlessRenderer r(64, 64);
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    r.clear({10, 20, 30, 255}, PixelRect{0, 0, 16, 16});
    r.setViewport(PixelRect{32, 32, 32, 32});
    drawQuad(r, kWhiteTexture, {{{0, 0}, {8, 0}, {8, 8}, {0, 8}}}, {255, 0, 0, 255});  // lands at 32..40
    r.setViewport(std::nullopt);
    r.setClip(PixelRect{0, 40, 64, 4});
    drawQuad(r, kWhiteTexture, {{{0, 0}, {20, 0}, {20, 64}, {0, 64}}}, {0, 255, 0, 255});
    r.setClip(PixelRect{0, 0, 0, 0});  // an empty clip hides everything, it does not switch clipping off
    drawQuad(r, kWhiteTexture, {{{0, 0}, {64, 0}, {64, 64}, {0, 64}}}, {255, 255, 255, 255});
    const Pixels p = read(r);
    expectNear(p.at(4, 4), {10, 20, 30, 255});
    expectNear(p.at(20, 4), {0, 0, 0, 255});
    expectNear(p.at(36, 36), {255, 0, 0, 255});
    expectNear(p.at(4, 36), {0, 0, 0, 255});
    expectNear(p.at(10, 41), {0, 255, 0, 255});
    expectNear(p.at(10, 50), {0, 0, 0, 255});
    expectNear(p.at(50, 10), {0, 0, 0, 255});
}

TEST(HeadlessRenderer, SameDrawingGivesTheSameBytesEveryTime) {
    std::vector<std::uint8_t> first, second;
    int w = 0, h = 0;
    {
        HeadlessRenderer r(128, 128);
        drawScene(r);
        ASSERT_TRUE(r.readPixels(first, w, h));
    }
    {
        HeadlessRenderer r(128, 128);
        drawScene(r);
        drawScene(r);  // a second frame on the same renderer too
        ASSERT_TRUE(r.readPixels(second, w, h));
    }
    EXPECT_EQ(first, second);
}

TEST(HeadlessRenderer, SavedPngDecodesToTheSamePixels) {
    HeadlessRenderer r(128, 96);
    drawScene(r);
    Pixels p = read(r);
    const auto file = std::filesystem::temp_directory_path() / ("wobble_png_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(savePng(file.string(), p.rgba, p.w, p.h));
    int w = 0, h = 0, n = 0;
    stbi_uc* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 96);
    EXPECT_TRUE(std::equal(p.rgba.begin(), p.rgba.end(), back));
    stbi_image_free(back);
    std::filesystem::remove(file);

    LogCapture log;
    EXPECT_FALSE(savePng("/nonexistent-dir/x.png", p.rgba, p.w, p.h));
    EXPECT_FALSE(savePng(file.string(), p.rgba, p.w + 1, p.h));  // buffer does not match the size
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(HeadlessRenderer, TexturesAreTrackedAndBadGeometryIsDroppedNotDrawn) {
    LogCapture log;
    HeadlessRenderer r(32, 32);
    EXPECT_EQ(r.name(), "software");
    EXPECT_EQ(r.textureSize(kWhiteTexture), glm::ivec2(1, 1));
    EXPECT_EQ(r.createTexture(0, 4, nullptr, false), 0u);
    const TextureId tex = r.createTexture(3, 5, nullptr, true);
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(r.textureSize(tex), glm::ivec2(3, 5));
    EXPECT_EQ(r.textureCount(), 1u);
    const std::vector<std::uint8_t> blue(3 * 5 * 4, 255);
    EXPECT_TRUE(r.updateTexture(tex, blue.data()));

    r.beginFrame();
    r.clear({0, 0, 0, 255});
    auto v = quad({{{0, 0}, {32, 0}, {32, 32}, {0, 32}}}, {255, 255, 255, 255});
    const int outOfRange[6] = {0, 1, 2, 0, 2, 4};
    r.drawGeometry(tex, v.data(), 4, outOfRange, 6);
    r.drawGeometry(tex, v.data(), 4, kQuadIndices, 5);
    r.drawGeometry(tex + 100, v.data(), 4, kQuadIndices, 6);
    v[1].x = std::nanf("");
    r.drawGeometry(tex, v.data(), 4, kQuadIndices, 6);
    expectNear(read(r).at(16, 16), {0, 0, 0, 255});
    EXPECT_TRUE(log.contains("renderer: dropped geometry"));

    r.destroyTexture(tex);
    r.destroyTexture(kWhiteTexture);
    EXPECT_EQ(r.textureCount(), 0u);
    EXPECT_EQ(r.textureSize(tex), glm::ivec2(0, 0));
    EXPECT_FALSE(r.updateTexture(tex, blue.data()));
}

// One row of a picture's red channel.
std::vector<int> redRow(const Pixels& p, int y, int x0, int n) {
    std::vector<int> out;
    for (int x = x0; x < x0 + n; ++x) out.push_back(p.at(x, y)[0]);
    return out;
}

// The arithmetic the picture has always had (SDL's software renderer before ours): each case
// is one pixel worked out by hand from texel, tint and background.
TEST(HeadlessRenderer, BlendAndTintArithmeticPerPath) {
    const Rgba8 bg{10, 100, 230, 255};
    const Rgba8 texel{200, 100, 50, 64};
    struct Case {
        const char* what;
        bool textured;
        Rgba8 tint;
        bool asTriangles;  // corners ordered so that the quad is not a rectangle but two triangles
        float size;        // 1 texel drawn as size x size pixels
        std::array<int, 4> want;
    };
    const Case cases[] = {
        // 200*64/255 + 10*191/255 = 50 + 7, 25 + 74, 12 + 172
        {"plain rectangle", false, {200, 100, 50, 64}, false, 4, {57, 99, 184, 255}},
        // the same weights over 256: 50 + 7, 25 + 74, 12 + 171
        {"plain triangles", false, {200, 100, 50, 64}, true, 4, {57, 99, 183, 255}},
        {"texture copied 1:1", true, {255, 255, 255, 255}, false, 1, {57, 99, 183, 255}},
        {"texture scaled", true, {255, 255, 255, 255}, false, 4, {57, 99, 184, 255}},
        {"texture on triangles", true, {255, 255, 255, 255}, true, 4, {57, 99, 184, 255}},
        // tinted: 200*150/255 = 117, alpha 64*180/255 = 45, 117*45/255 = 20, 20 + 210*10/255 = 28
        {"tinted texture", true, {150, 250, 90, 180}, false, 4, {28, 99, 192, 255}},
        {"tinted texture on triangles", true, {150, 250, 90, 180}, true, 4, {28, 99, 192, 255}},
        {"opaque tint", false, {200, 100, 50, 255}, true, 4, {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessRenderer r(8, 8);
        r.beginFrame();
        r.clear(bg);
        const std::uint8_t px[4] = {texel.r, texel.g, texel.b, texel.a};
        const TextureId tex = c.textured ? r.createTexture(1, 1, px, false) : kWhiteTexture;
        const float s = c.size;
        // Top-left to bottom-right shared diagonal: one rectangle; bottom-left to top-right: two triangles.
        if (c.asTriangles) drawQuad(r, tex, {{{0, s}, {s, s}, {s, 0}, {0, 0}}}, c.tint);
        else drawQuad(r, tex, {{{0, 0}, {s, 0}, {s, s}, {0, s}}}, c.tint);
        const Pixels p = read(r);
        EXPECT_EQ(p.at(0, 0), c.want);
        EXPECT_EQ(p.at(7, 7), (std::array<int, 4>{bg.r, bg.g, bg.b, 255}));
    }
}

TEST(HeadlessRenderer, SamplesTexelsAsBefore) {
    HeadlessRenderer r(16, 16);
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    // Scaled rectangles with linear filtering blend neighbouring texels in 7-bit steps and
    // hold the end texels at the edges.
    const std::uint8_t two[8] = {13, 0, 0, 255, 110, 0, 0, 255};
    drawQuad(r, r.createTexture(2, 1, two, true), {{{0, 0}, {7, 0}, {7, 1}, {0, 1}}}, {255, 255, 255, 255});
    // Triangles sample nearest whatever the filter, the far corner's texel stepped back one:
    // 8 texels over a 10 px edge.
    std::vector<std::uint8_t> ramp(8 * 4, 255);
    for (int i = 0; i < 8; ++i) ramp[static_cast<std::size_t>(i) * 4] = static_cast<std::uint8_t>(10 + i * 10);
    const TextureId t = r.createTexture(8, 1, ramp.data(), true);
    const Vertex tri[3] = {{0, 4, 255, 255, 255, 255, 0, 0}, {10, 4, 255, 255, 255, 255, 1, 0},
                           {0, 14, 255, 255, 255, 255, 0, 1}};
    r.drawGeometry(t, tri, 3, nullptr, 0);
    const Pixels p = read(r);
    EXPECT_EQ(redRow(p, 0, 0, 8), (std::vector<int>{13, 13, 33, 60, 88, 110, 110, 0}));
    EXPECT_EQ(redRow(p, 4, 0, 10), (std::vector<int>{10, 20, 20, 30, 40, 40, 50, 60, 60, 0}));
}

TEST(HeadlessRenderer, RectangleAndTriangleRoutesDrawTheSamePixels) {
    // A texture of one translucent colour, tinted, at whole-pixel corners: the rectangle route
    // and the triangle route must cover the same pixels with the same colour.
    std::vector<std::uint8_t> flat(8 * 8 * 4);
    for (std::size_t i = 0; i < flat.size(); i += 4)
        flat[i] = 90, flat[i + 1] = 200, flat[i + 2] = 40, flat[i + 3] = 150;
    auto draw = [&](bool triangles) {
        HeadlessRenderer r(40, 30);
        r.beginFrame();
        r.clear({30, 60, 90, 255});
        const TextureId tex = r.createTexture(8, 8, flat.data(), true);
        // (An untinted scaled rectangle takes the 1:1 copy's arithmetic, as it always did.)
        for (const Rgba8 tint : {Rgba8{255, 255, 255, 254}, Rgba8{200, 120, 255, 170}}) {
            const float x0 = tint.a == 254 ? 3 : 11, y0 = 5, x1 = x0 + 17, y1 = 24;
            if (triangles) drawQuad(r, tex, {{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}}, tint);
            else drawQuad(r, tex, {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, tint);
            drawQuad(r, kWhiteTexture,
                     triangles ? std::array<glm::vec2, 4>{{{1, 29}, {39, 29}, {39, 26}, {1, 26}}}
                               : std::array<glm::vec2, 4>{{{1, 26}, {39, 26}, {39, 29}, {1, 29}}},
                     {250, 10, 10, 255});
        }
        return read(r).rgba;
    };
    const auto rect = draw(false), tris = draw(true);
    EXPECT_EQ(rect, tris);
}

// Rotated sprites, text-sized quads, a plain triangle fan and a clipped scaled picture, on an
// output whose height is no multiple of the band height.
void drawBusyFrame(HeadlessRenderer& r) {
    r.beginFrame();
    r.clear({12, 34, 56, 255});
    std::vector<std::uint8_t> px(13 * 11 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 37 + i / 4 * 11) % 256);
    const TextureId tex = r.createTexture(13, 11, px.data(), true);
    for (int k = 0; k < 40; ++k) {
        const float cx = static_cast<float>((k * 53) % 150), cy = static_cast<float>((k * 31) % 97);
        const float a = 0.3f * static_cast<float>(k), rad = 8.f + static_cast<float>(k % 7) * 6.f;
        std::array<glm::vec2, 4> c{};
        for (int i = 0; i < 4; ++i)
            c[static_cast<std::size_t>(i)] = {cx + rad * std::cos(a + 1.5708f * static_cast<float>(i)),
                                              cy + rad * std::sin(a + 1.5708f * static_cast<float>(i))};
        const auto ch = [](int v) { return static_cast<std::uint8_t>(v); };
        drawQuad(r, k % 3 ? tex : kWhiteTexture, c, {ch(100 + k * 3), 200, ch(255 - k), ch(120 + k * 3)});
    }
    r.setClip(PixelRect{20, 10, 100, 70});
    drawQuad(r, tex, {{{5.5f, 3.2f}, {140.7f, 3.2f}, {140.7f, 90.1f}, {5.5f, 90.1f}}}, {255, 255, 255, 200});
    r.setClip(std::nullopt);
    const Vertex fan[6] = {{75, 48, 255, 0, 0, 255, 0, 0},   {140, 20, 0, 255, 0, 128, 0, 0},
                           {130, 90, 0, 0, 255, 255, 0, 0},  {75, 48, 255, 0, 0, 255, 0, 0},
                           {10, 90, 255, 255, 0, 60, 0, 0},  {20, 5, 0, 255, 255, 255, 0, 0}};
    r.drawGeometry(kWhiteTexture, fan, 6, nullptr, 0);
}

TEST(HeadlessRenderer, BandsOnManyThreadsGiveTheBytesOfOne) {
    HeadlessRenderer one(150, 97, 1), many(150, 97, 4);
    ASSERT_EQ(one.threads(), 1);
    drawBusyFrame(one);
    drawBusyFrame(many);
    std::vector<std::uint8_t> a, b;
    int w = 0, h = 0;
    ASSERT_TRUE(one.readPixels(a, w, h));
    ASSERT_TRUE(many.readPixels(b, w, h));
    EXPECT_EQ(a, b);
    // And the frame is not trivially uniform.
    EXPECT_GT(std::count(a.begin(), a.end(), std::uint8_t{12}), 0);
    EXPECT_NE(std::adjacent_find(a.begin(), a.end(), std::not_equal_to<>()), a.end());
}

TEST(HeadlessRenderer, DrawingRecordedBeforeATextureChangesKeepsTheOldPixels) {
    HeadlessRenderer r(8, 4);
    r.beginFrame();
    r.clear({0, 0, 0, 255});
    const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    const TextureId tex = r.createTexture(1, 1, red, false);
    drawQuad(r, tex, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {255, 255, 255, 255});
    ASSERT_TRUE(r.updateTexture(tex, blue));
    drawQuad(r, tex, {{{4, 0}, {8, 0}, {8, 4}, {4, 4}}}, {255, 255, 255, 255});
    r.destroyTexture(tex);  // the frame is not read yet: its drawing must not use freed pixels
    const Pixels p = read(r);
    EXPECT_EQ(p.at(1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(p.at(6, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(HeadlessRenderer, ResizeKeepsTextures) {
    HeadlessRenderer r(32, 32);
    const TextureId tex = redWhite(r);
    ASSERT_TRUE(r.resize(80, 40));
    EXPECT_EQ(r.outputSize(), glm::ivec2(80, 40));
    r.beginFrame();
    drawQuad(r, tex, {{{0, 0}, {80, 0}, {80, 40}, {0, 40}}}, {255, 255, 255, 255});
    const Pixels p = read(r);
    EXPECT_EQ(p.w, 80);
    expectNear(p.at(10, 20), {255, 0, 0, 255});
    expectNear(p.at(70, 20), {255, 255, 255, 255});
    EXPECT_FALSE(r.resize(0, 10));
    EXPECT_THROW(HeadlessRenderer(0, 0), std::runtime_error);
}

}  // namespace
}  // namespace engine
