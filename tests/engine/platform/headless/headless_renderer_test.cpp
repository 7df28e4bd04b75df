#include "engine/platform/headless/headless_renderer.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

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
