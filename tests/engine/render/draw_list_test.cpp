// What ends up on screen: sorting by layer, order, distance and creation; culling masks and
// viewports; 3D turns of sprites; immediate passes and overlays; missing sprites.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/image.hpp"
#include "engine/assets/page_file.hpp"
#include "engine/base/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture_cache.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::Camera;
using engine::Color;
using engine::Rgba8;
using engine::SpriteRenderer;
using engine::Vec3;

constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{40, 40, 40, 255};

// A 100x50 screen and a camera showing 1 x 0.5 units: 100 pixels per unit, origin in the middle.
class DrawTest : public testing_support::EngineFixture {
protected:
    DrawTest() {
        engine::Screen::of(world()).setSize(100, 50);
        auto* g = world().createObject("Main Camera");
        g->setTag("MainCamera");
        g->transform().setPosition({0, 0, -10});
        camera = g->addComponent<Camera>();
        camera->orthographicSize = 0.25f;
        camera->backgroundColor = Color(40 / 255.f, 40 / 255.f, 40 / 255.f);
    }
    engine::RenderService& render() { return engine::RenderService::of(world()); }

    std::shared_ptr<engine::Texture> solid(Rgba8 c, int w = 4, int h = 4) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
        return render().textures().createTexture(w, h, px.data());
    }
    // A sprite of `size` units, `c` coloured, at `pos`.
    SpriteRenderer* quad(const char* name, Rgba8 c, Vec3 pos, float size = 0.2f) {
        auto* g = world().createObject(name);
        g->transform().setPosition(pos);
        auto* s = g->addComponent<SpriteRenderer>();
        s->setTexture(solid(c), 4.f / size);
        return s;
    }
    Rgba8 centre() { return render().capture().atScreen(50, 25); }

    Camera* camera = nullptr;
};

TEST_F(DrawTest, SortsByLayerThenOrderThenDistanceThenCreation) {
    struct Side {
        const char* layer;
        int order;
        float z;
    };
    struct Case {
        const char* name;
        Side first, second;  // created in this order
        bool secondOnTop;
    };
    const Case cases[] = {
        {"later sorting layer wins over order", {"Pet", 100, 0}, {"FX", -5, 0}, true},
        {"earlier sorting layer loses", {"UI", 0, 0}, {"Background", 50, 0}, false},
        {"higher order in the same layer", {"Items", 3, 0}, {"Items", 2, 0}, false},
        {"nearer to the camera wins at equal order", {"Items", 0, -1}, {"Items", 0, 1}, false},
        {"nearer wins whoever came first", {"Items", 0, 2}, {"Items", 0, 1}, true},
        {"all equal: the later one", {"Default", 0, 0}, {"Default", 0, 0}, true},
        {"order beats distance", {"Items", 1, 5}, {"Items", 0, -5}, false},
    };
    for (const Case& c : cases) {
        SpriteRenderer* a = quad("a", kRed, {0, 0, c.first.z});
        a->setSortingLayerName(c.first.layer);
        a->setSortingOrder(c.first.order);
        SpriteRenderer* b = quad("b", kBlue, {0, 0, c.second.z});
        b->setSortingLayerName(c.second.layer);
        b->setSortingOrder(c.second.order);
        EXPECT_EQ(centre(), c.secondOnTop ? kBlue : kRed) << c.name;
        world().destroy(&a->gameObject());
        world().destroy(&b->gameObject());
        frames(1);
    }
}

TEST_F(DrawTest, TinySceneScreenshotHasTheColoursAtKnownPixels) {
    quad("left", kRed, {-0.3f, 0, 0}, 0.2f);       // pixels 10..29 across, 15..34 up
    quad("right", kGreen, {0.3f, 0.1f, 0}, 0.1f);  // pixels 75..84 across, 30..39 up
    frames(2);
    const auto file = std::filesystem::temp_directory_path() / ("wobble-render-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(render().screenshot(file.string()));
    auto img = engine::Image::loadPng(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 100);
    ASSERT_EQ(img->height, 50);
    auto at = [&](int x, int yUp) {
        const std::uint8_t* p = img->at(x, 49 - yUp);
        return Rgba8{p[0], p[1], p[2], p[3]};
    };
    // A pixel inside each edge and one beyond it (edges themselves fall to float rounding).
    EXPECT_EQ(at(11, 16), kRed);
    EXPECT_EQ(at(28, 33), kRed);
    EXPECT_EQ(at(31, 25), kGrey);
    EXPECT_EQ(at(8, 25), kGrey);
    EXPECT_EQ(at(20, 36), kGrey);
    EXPECT_EQ(at(80, 35), kGreen);
    EXPECT_EQ(at(80, 28), kGrey);
    EXPECT_EQ(at(50, 25), kGrey);
}

TEST_F(DrawTest, TurnsAboutYShowEdgeOnAndMirrored) {
    // Left half red, right half blue.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Rgba8 c = x < 2 ? kRed : kBlue;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    auto* g = world().createObject("card");
    auto* s = g->addComponent<SpriteRenderer>();
    s->setTexture(render().textures().createTexture(4, 4, px.data()), 10.f);  // 0.4 units
    EXPECT_EQ(render().capture().atScreen(40, 25), kRed);
    EXPECT_EQ(render().capture().atScreen(60, 25), kBlue);

    g->transform().setLocalEulerAngles({0, 180, 0});
    EXPECT_EQ(render().capture().atScreen(40, 25), kBlue);
    EXPECT_EQ(render().capture().atScreen(60, 25), kRed);

    g->transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_EQ(render().capture().atScreen(40, 25), kGrey);
    EXPECT_EQ(render().capture().atScreen(60, 25), kGrey);

    // flipX mirrors about the pivot as well.
    g->transform().setLocalEulerAngles({0, 0, 0});
    s->flipX = true;
    EXPECT_EQ(render().capture().atScreen(40, 25), kBlue);
    EXPECT_EQ(s->bounds().min().x, -0.2f);
}

TEST_F(DrawTest, CamerasDrawTheirViewportsAndLayersInDepthOrder) {
    quad("thing", kRed, {0, 0, 0}, 0.4f)->gameObject().setLayer(5);
    // A second camera over the right half, drawn later, clears to green and skips layer 5.
    auto* g = world().createObject("Right");
    g->transform().setPosition({0, 0, -10});
    auto* right = g->addComponent<Camera>();
    right->orthographicSize = 0.25f;
    right->rect = {0.5f, 0, 0.5f, 1};
    right->depth = 1;
    right->backgroundColor = Color(0, 1, 0);
    right->cullingMask = ~(1u << 5);
    EXPECT_EQ(render().capture().atScreen(45, 25), kRed);
    EXPECT_EQ(render().capture().atScreen(55, 25), kGreen);
    EXPECT_EQ(render().capture().atScreen(5, 25), kGrey);

    // Drawn first now: the main camera's clear covers the right camera's picture.
    right->depth = -1;
    right->cullingMask = 0xFFFFFFFFu;
    EXPECT_EQ(render().capture().atScreen(55, 25), kRed);
    EXPECT_EQ(render().capture().atScreen(90, 25), kGrey);

    // A camera that draws no layers and clears nothing leaves the picture alone.
    right->depth = 2;
    right->cullingMask = 0;
    right->clearFlags = engine::CameraClearFlags::Nothing;
    EXPECT_EQ(render().capture().atScreen(55, 25), kRed);
    EXPECT_EQ(render().lastStats().cameras, 2);
}

TEST_F(DrawTest, InactiveAndDisabledDrawablesAreNotDrawn) {
    SpriteRenderer* s = quad("thing", kRed, {0, 0, 0});
    s->setEnabled(false);
    EXPECT_EQ(centre(), kGrey);
    s->setEnabled(true);
    s->gameObject().setActive(false);
    EXPECT_EQ(centre(), kGrey);
    s->gameObject().setActive(true);
    s->color = Color(1, 1, 1, 0.5f);
    const Rgba8 half = centre();
    EXPECT_NEAR(half.r, (255 + 40) / 2, 2);
    EXPECT_NEAR(half.g, 40 / 2, 2);
}

TEST_F(DrawTest, ImmediatePassesRunEveryFrameAndDrawByDepthBeforeOverlays) {
    quad("thing", kRed, {0, 0, 0}, 0.4f);
    auto* owner = world().createObject("fade")->addComponent<SpriteRenderer>();
    int passes = 0;
    render().addImmediatePass(*owner, [&] {
        ++passes;
        render().drawFullScreen(nullptr, Color(0, 0, 1), -1000);  // lower depth: on top
        render().drawFullScreen(nullptr, Color(0, 1, 0), 0);
    });
    frames(3);
    EXPECT_EQ(passes, 3);                 // fades advance in passes, drawn or not
    EXPECT_EQ(render().framesDrawn(), 0);  // headless: nothing drawn until asked
    EXPECT_EQ(centre(), kBlue);
    EXPECT_EQ(passes, 3);  // a capture draws the last passes again without running them

    // Overlays go over everything, by sorting layer then order.
    render().addOverlayDrawer(*owner, [](engine::RenderContext& ctx) {
        ctx.drawQuad(nullptr, {Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(100, 30, 0), Vec3(0, 30, 0)}, {}, Color(1, 0, 0));
    }, [] { return engine::OverlaySortKey{7, 1}; });
    render().addOverlayDrawer(*owner, [](engine::RenderContext& ctx) {
        ctx.drawQuad(nullptr, {Vec3(0, 0, 0), Vec3(50, 0, 0), Vec3(50, 50, 0), Vec3(0, 50, 0)}, {}, Color(0, 1, 0));
    }, [] { return engine::OverlaySortKey{7, 0}; });
    EXPECT_EQ(render().capture().atScreen(25, 10), kRed);    // order 1 over order 0
    EXPECT_EQ(render().capture().atScreen(25, 40), kGreen);  // only the order-0 overlay
    EXPECT_EQ(render().capture().atScreen(75, 40), kBlue);   // the immediate pass below

    owner->gameObject().setActive(false);  // an inactive owner's pass and overlays stop
    frames(1);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(centre(), kRed);
}

TEST_F(DrawTest, MissingSpriteLogsOnceAndDrawsMagenta) {
    engine::LogCapture log;
    auto* g = world().createObject("ghost");
    auto* s = g->addComponent<SpriteRenderer>();
    s->sprite = "nowhere/ghost";
    auto* s2 = world().createObject("ghost2")->addComponent<SpriteRenderer>();
    s2->sprite = "nowhere/ghost";
    g->transform().setLocalScale({3, 3, 1});
    for (int i = 0; i < 3; ++i) render().capture();
    EXPECT_EQ(log.count("nowhere/ghost"), 1);
    EXPECT_EQ(render().textures().findSprite("nowhere/ghost"), nullptr);  // probing still finds nothing
    ASSERT_NE(s->frame(), nullptr);
    EXPECT_TRUE(s->frame()->missing);
    const Rgba8 c = centre();
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.g, 60);
    EXPECT_GT(c.b, 200);
}

TEST_F(DrawTest, AtlasSpriteHasItsCookedSizeAndPivot) {
    auto& cache = render().textures();
    if (cache.atlasSpriteCount() == 0) GTEST_SKIP() << "no cooked atlas in this build";
    auto* s = world().createObject("coin")->addComponent<SpriteRenderer>();
    s->sprite = "ui/coin";
    const engine::SpriteFrame* f = s->frame();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->missing);
    const engine::Bounds b = s->bounds();
    EXPECT_NEAR(b.size().x, f->size.x, 1e-5f);
    EXPECT_GT(f->size.x, 0.3f);  // a coin is well over 30 art pixels
    // Opaque somewhere near its middle once drawn.
    camera->orthographicSize = f->size.y;
    EXPECT_NE(centre(), kGrey);
}

}  // namespace

// A run holds only the atlas pages of the scene on screen: after a switch, the pages the first
// drawn frame does not use are let go, and one needed again is read again.
class AtlasPages : public testing_support::EngineFixture {};

TEST_F(AtlasPages, ASceneSwitchLetsGoOfThePagesItNoLongerDraws) {
    engine::World& w = world();
    engine::RenderService& render = engine::RenderService::of(w);
    if (render.textures().atlasSpriteCount() == 0) GTEST_SKIP() << "no cooked atlas in this build";
    engine::Screen::of(w).setSize(64, 64);
    auto showing = [](const char* sprite) {
        return [sprite](engine::World& world, engine::Scene&, std::string&) {
            auto* cam = world.createObject("Main Camera");
            cam->setTag("MainCamera");
            cam->transform().setPosition({0, 0, -10});
            cam->addComponent<Camera>()->orthographicSize = 2.f;
            world.createObject(sprite)->addComponent<SpriteRenderer>()->sprite = sprite;
            return true;
        };
    };
    w.scenes().registerScene("Coin", showing("ui/coin"));
    w.scenes().registerScene("Pet", showing("pet/head"));
    const auto pageOf = [&](const char* sprite) {
        return render.textures().findSprite(sprite)->texture;
    };
    ASSERT_NE(pageOf("ui/coin"), pageOf("pet/head")) << "areas pack onto pages of their own";

    ASSERT_TRUE(w.scenes().loadSceneNow("Coin"));
    const Rgba8 coin = render.capture().atScreen(32, 32);
    ASSERT_NE(coin, render.capture().atScreen(1, 1)) << "the coin is drawn";
    const auto coinPages = render.textures().uploadedPageFiles();
    ASSERT_EQ(coinPages.size(), 1u);
    if (engine::packedPagesSupported()) {
        EXPECT_EQ(coinPages[0].extension(), ".pack") << "the cook's packed copy is read, not the PNG";
    }

    ASSERT_TRUE(w.scenes().loadSceneNow("Pet"));
    render.capture();
    const auto petPages = render.textures().uploadedPageFiles();
    ASSERT_EQ(petPages.size(), 1u) << "the coin's page went with its scene";
    EXPECT_NE(petPages, coinPages);

    ASSERT_TRUE(w.scenes().loadSceneNow("Coin"));
    EXPECT_EQ(render.capture().atScreen(32, 32), coin) << "a page let go is read again when needed";
    EXPECT_EQ(render.textures().uploadedPageFiles(), coinPages);
}
