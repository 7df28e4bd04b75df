// What canvases put on screen: overlays over everything, camera canvases sorted among the
// sprites, hierarchy order inside a canvas, group alpha, masks, fills and text pixels.
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Color;
using engine::Rgba8;

// Channels are fully on or off, so a captured pixel can be compared exactly with bytes of 0 and
// 255.
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// A 480x270 screen: the canvas scales the 1920x1080 reference by 1/4.
class CanvasDrawTest : public ui_testing::UiFixture {
protected:
    CanvasDrawTest() {
        screen(480, 270);
        GameObject* g = world().createObject("Main Camera");
        g->setTag("MainCamera");
        g->transform().setPosition({0, 0, -10});
        camera = g->addComponent<engine::Camera>();
        camera->orthographicSize = 5.4f;
        camera->backgroundColor = Color(0, 0, 0, 1);
    }
    // Anchors the box at its parent's centre, so `pos` is an offset from there: {-400, 0} under
    // the canvas centres it on reference point (560, 540).
    engine::UiImage* box(const char* name, Color c, engine::Vec2 pos, engine::Vec2 size, GameObject* parent = nullptr) {
        auto* img = image(name, {0.5f, 0.5f}, pos, size, parent)->gameObject().getComponent<engine::UiImage>();
        img->color = c;
        return img;
    }
    // A world sprite of a plain colour, 2 units square at the centre.
    engine::SpriteRenderer* sprite(Rgba8 c, const char* layer) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
        auto* s = world().createObject("Sprite")->addComponent<engine::SpriteRenderer>();
        // 4 texels at 2 per unit give the 2 units; `px` holds 16 texels of 4 bytes each, which
        // must match the 4x4 size passed here.
        s->setTexture(engine::RenderService::of(world()).textures().createTexture(4, 4, px.data()), 2.f);
        s->setSortingLayerName(layer);
        return s;
    }
    // Pixel at reference coordinates (1920x1080, bottom-left origin).
    Rgba8 at(float x, float y) {
        // Dividing by 4 holds for the 480x270 screen alone; a test that changes the screen size
        // has to read the capture itself. Each call captures anew, so a property set just before
        // it shows without running a frame.
        return engine::RenderService::of(world()).capture().atScreen(static_cast<int>(x / 4), static_cast<int>(y / 4));
    }
    engine::Camera* camera = nullptr;
};

TEST_F(CanvasDrawTest, OverlaysCoverSpritesAndCameraCanvasesSortAmongThem) {
    engine::SpriteRenderer* s = sprite({255, 0, 0, 255}, "FX");
    box("Box", kGreen, {0, 0}, {100, 100});
    EXPECT_EQ(at(960, 540), (Rgba8{0, 255, 0, 255})) << "an overlay draws after every camera";

    // The same canvas now draws through the camera, so from here on its sorting layer counts
    // against the sprite's.
    canvas->renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    struct Case {
        const char* canvasLayer;
        const char* spriteLayer;
        bool canvasOnTop;
    };
    // The first two rows differ by layer: UI sorts over FX, and FrontUI over UI. The last row ties
    // on layer, which leaves distance to decide: the canvas plane is 5 from the camera, the sprite
    // at z = 0 is 10 away.
    const Case cases[] = {{"UI", "FX", true}, {"UI", "FrontUI", false}, {"FrontUI", "FrontUI", true}};
    for (const Case& c : cases) {
        canvas->setSortingLayerName(c.canvasLayer);
        s->setSortingLayerName(c.spriteLayer);
        // Equal layer and order: the canvas stands closer than the sprite (plane distance 5).
        canvas->planeDistance = 5.f;
        const Rgba8 want = c.canvasOnTop ? Rgba8{0, 255, 0, 255} : Rgba8{255, 0, 0, 255};
        EXPECT_EQ(at(960, 540), want) << c.canvasLayer << " over " << c.spriteLayer;
    }
}

// Each feature gets its own patch of the screen, so one capture point tests one rule and the black
// background shows wherever nothing was drawn.
TEST_F(CanvasDrawTest, HierarchyGroupsMasksAndFills) {
    box("Under", kRed, {-400, 0}, {200, 200});
    box("Over", kBlue, {-400, 0}, {100, 100});  // a later sibling draws on top
    engine::UiImage* faded = box("Faded", kRed, {0, 0}, {200, 200});
    faded->gameObject().addComponent<engine::CanvasGroup>()->alpha = 0;
    engine::UiImage* view = box("View", kBlue, {400, 0}, {200, 200});
    view->gameObject().addComponent<engine::RectMask>();
    // Three times as tall as its parent: the child spans y 240..840, while the mask spans
    // 440..640.
    box("Inside", kGreen, {0, 0}, {200, 600}, &view->gameObject());
    engine::UiImage* bar = box("Bar", kGreen, {0, -300}, {400, 40});
    bar->type = engine::UiImage::Type::Filled;
    bar->fillAmount = 0.25f;

    EXPECT_EQ(at(560, 540), (Rgba8{0, 0, 255, 255}));
    // Point (540, 620) lies in Under, which spans y 440..640, but above Over, which ends at 590,
    // so red shows.
    EXPECT_EQ(at(460 + 80, 540 + 80), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(at(960, 540), (Rgba8{0, 0, 0, 255})) << "alpha 0 draws nothing";
    EXPECT_EQ(at(1360, 540), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(at(1360, 540 + 200), (Rgba8{0, 0, 0, 255})) << "the mask cuts the child off";
    // The bar spans x 760..1160, so a quarter fill ends at 860: x = 810 is filled and x = 1010 is
    // not.
    EXPECT_EQ(at(960 - 150, 240), (Rgba8{0, 255, 0, 255})) << "the left quarter of the bar";
    EXPECT_EQ(at(960 + 50, 240), (Rgba8{0, 0, 0, 255}));
}

TEST_F(CanvasDrawTest, TextDrawsInsideItsRectInItsColour) {
    // At the reference size the canvas scale is 1, so pixel coordinates equal reference units and
    // the label's rect is x 660..1260, y 440..640.
    screen(1920, 1080);
    RectTransform* rt = element("Label", {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* t = rt->gameObject().addComponent<engine::Text>();
    t->setText("HELLO");
    t->fontSize = 120;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = Color(1, 1, 0, 1);
    const engine::FramePixels& px = engine::RenderService::of(world()).capture();
    int inside = 0, outside = 0;
    // Sampling every second pixel both ways looks at a quarter of them, so a count of 200 stands
    // for roughly 800 yellow pixels.
    for (int y = 0; y < px.height; y += 2)
        for (int x = 0; x < px.width; x += 2) {
            const Rgba8 p = px.atScreen(x, y);
            // Glyph edges blended into the black background fall under 200 and are skipped, so
            // strongly yellow pixels are what counts on either side of the rect.
            if (p.r < 200 || p.g < 200 || p.b > 60) continue;  // yellow only
            (x >= 660 && x <= 1260 && y >= 440 && y <= 640 ? inside : outside)++;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace
