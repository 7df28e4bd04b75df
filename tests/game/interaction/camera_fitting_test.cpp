// Camera fitting on screens of many shapes, the aspect-ratio bars and the small screen helpers.
#include "game/interaction/camera_fitting.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture_cache.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::Camera;
using engine::Rect;

// Sets a screen shape, lets a fitting component work on a camera, and compares the resulting pixel
// height, orthographic size and viewport with worked values. fitted() builds the tagged camera and
// runs the first fitting; the table class repeats that for many shapes and removes each camera
// afterwards. CameraRatio is tested apart, since it keeps its cameras in static handles and fits
// as soon as it is added. TearDown empties those handles, so that a test does not begin with the
// cameras of the one before.
class CameraFittingTest : public testing_support::EngineFixture {
protected:
    void screen(int w, int h) { engine::Screen::of(world()).setSize(w, h); }
    template <typename Fit>
    std::pair<Camera*, Fit*> fitted(int w, int h) {
        screen(w, h);
        auto* g = world().createObject("Main Camera");
        g->setTag("MainCamera");
        auto* cam = g->addComponent<Camera>();
        auto* fit = g->addComponent<Fit>();
        frames(1);
        return {cam, fit};
    }
    void TearDown() override {
        CameraRatio::cam = {};
        CameraRatio::backgroundCam = {};
    }
};

void expectRect(const Rect& a, const Rect& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.width, b.width, 1e-4f) << what;
    EXPECT_NEAR(a.height, b.height, 1e-4f) << what;
}

// One screen shape and its expected fitting: height is the component's own pixel height, size the
// camera's orthographic size, viewport the drawn part as fractions of the screen.
struct FitCase {
    const char* name;
    int w, h;
    int height;
    float size;
    Rect viewport;
};

class CameraFittingTable : public CameraFittingTest {
protected:
    template <typename Fit>
    void expectFits(std::initializer_list<FitCase> cases) {
        for (const FitCase& c : cases) {
            auto [cam, fit] = fitted<Fit>(c.w, c.h);
            EXPECT_EQ(fit->height, c.height) << c.name;
            EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f) << c.name;
            expectRect(cam->rect, c.viewport, c.name);
            EXPECT_EQ(fit->ScreenSizeX, c.w) << c.name;
            // The camera goes before the next case is built, with a frame for the removal to take
            // effect, so that no tagged camera is left behind.
            world().destroy(&cam->gameObject());
            frames(1);
        }
    }
};

TEST_F(CameraFittingTable, LandscapePortraitAndFixedRatio) {
    engine::LogCapture quiet;  // FixedCameraRatio logs every fitting
    // Sizes are half the height at 100 pixels per unit. For 1024 x 768 a width of 1920 gives 1920
    // / 1024 * 768 = 1440, hence 7.2. At 2400 x 1080 the 2:1 view takes 2160 of 2400 pixels, 0.9
    // of the width. The square screen's 1920 would be 9.6, but only 0.75 of the height is drawn,
    // which again makes 7.2.
    expectFits<AdaptativeCameraLandscape>({
        {"16:9 is r = 1: the narrow branch, full screen", 1920, 1080, 1080, 5.4f, {0, 0, 1, 1}},
        {"20:9 keeps the height, pillarboxed at 2:1", 2400, 1080, 1080, 5.4f, {0.05f, 0, 0.9f, 1}},
        {"4:3 is the letterbox branch with no visible bar", 1024, 768, 1440, 7.2f, {0, 0, 1, 1}},
        {"square screens keep 4:3 with bars above and below", 1080, 1080, 1920, 7.2f, {0, 0.125f, 1, 0.75f}},
        {"16:10 shows 19.2 units across", 1920, 1200, 1200, 6.f, {0, 0, 1, 1}},
    });
    // At 1080 x 2400 the full height would be a size of 12; the 1:2 view draws 2160 of the 2400
    // pixels, 0.9, which makes 10.8. The two cases with height 0 use the constant 9.6 and leave
    // the field alone.
    expectFits<AdaptativeCameraPortrait>({
        {"taller than 9:16 gets bars above and below", 1080, 2400, 2400, 10.8f, {0, 0.05f, 1, 0.9f}},
        {"exactly 9:16: the constant 1920 height (height untouched)", 1080, 1920, 0, 9.6f, {0, 0, 1, 1}},
        {"square: bars left and right", 1080, 1080, 0, 9.6f, {0.125f, 0, 0.75f, 1}},
    });
    expectFits<FixedCameraRatio>({
        {"1770 / 16 * 9 is 990 in integers", 2400, 1080, 990, 4.95f, {0.02f, 0, 0.96f, 1}},
        {"4:3 rounds 1327.5 to the even 1328", 1024, 768, 1328, 6.64f, {0, 0, 1, 1}},
        {"16:10 fits the width", 1920, 1200, 1106, 5.53f, {0, 0, 1, 1}},
    });
}

TEST_F(CameraFittingTest, FixedRatioLogsTheRatioAndBranch) {
    engine::LogCapture log;
    fitted<FixedCameraRatio>(2400, 1080);
    // 2400 / 1080 divided by 16 / 9 is 1.25.
    EXPECT_TRUE(log.contains("1.25"));
    EXPECT_TRUE(log.contains("Largo"));
    fitted<FixedCameraRatio>(1024, 768);
    EXPECT_TRUE(log.contains("Ancho"));
}

TEST_F(CameraFittingTest, RatioCamerasRefitOnlyWhenTheScreenChanges) {
    auto [cam, fit] = fitted<AdaptativeCameraLandscape>(1920, 1080);
    // A marker that the fittings here would not produce: while it stays 1, no refit has taken
    // place.
    cam->orthographicSize = 1;
    fit->setTargetWidth(1000, 1.f);
    frames(30);  // half way: OutQuad gives 3/4 of the change
    EXPECT_NEAR(fit->targetWidth, 1230, 1);
    frames(40);
    EXPECT_EQ(fit->targetWidth, 1000);
    EXPECT_EQ(cam->orthographicSize, 1);  // no screen change yet
    screen(1920, 1200);
    frames(1);
    EXPECT_EQ(fit->height, 625);  // round(1000 / 1920 * 1200)
    EXPECT_NEAR(cam->orthographicSize, 3.125f, 1e-4f);
}

TEST_F(CameraFittingTest, ScaleWidthAndPixelDensityRefitEveryFrame) {
    auto [cam, fit] = fitted<ScaleWidthCamera>(1920, 1080);
    EXPECT_EQ(fit->height, 360);
    EXPECT_NEAR(cam->orthographicSize, 1.8f, 1e-5f);
    // The same marker, but here the next frame must put the fitted size back without a screen
    // change.
    cam->orthographicSize = 1;
    frames(1);
    EXPECT_NEAR(cam->orthographicSize, 1.8f, 1e-5f);

    auto [cam2, density] = fitted<PixelDensityCamera>(800, 600);
    // 600 / 2 / 100 = 3; halving the density below doubles the size to 6.
    EXPECT_NEAR(cam2->orthographicSize, 3.f, 1e-5f);
    density->pixelsToUnits = 50;
    frames(1);
    EXPECT_NEAR(cam2->orthographicSize, 6.f, 1e-5f);
}

TEST_F(CameraFittingTest, CameraRatioBarsAndTheBackgroundCamera) {
    screen(1024, 768);
    auto* g = world().createObject("Main Camera");
    g->setTag("MainCamera");
    auto* cam = g->addComponent<Camera>();
    g->addComponent<CameraRatio>();
    // No frame has run yet: adding the component fits the camera. A 16:9 picture 1024 wide is 576
    // high, 0.75 of 768, which leaves 96 pixels, or 0.125, at each end.
    expectRect(cam->rect, {0, 0.125f, 1, 0.75f}, "4:3 letterbox");
    Camera* bg = CameraRatio::backgroundCam.get();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->gameObject().name(), "BackgroundCam");
    // With the lowest int value as depth and an empty culling mask, this camera comes before the
    // others and draws no objects, only its black clear.
    EXPECT_EQ(bg->depth, -2147483648.f);
    EXPECT_EQ(bg->cullingMask, 0u);
    EXPECT_EQ(bg->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(bg->backgroundColor, engine::Color(0, 0, 0, 1));
    EXPECT_EQ(CameraRatio::screenHeight(), 576);
    EXPECT_EQ(CameraRatio::screenWidth(), 1024);
    EXPECT_EQ(CameraRatio::yOffset(), 96);
    EXPECT_EQ(CameraRatio::xOffset(), 0);
    EXPECT_EQ(CameraRatio::screenRect(), (Rect{0, 96, 1024, 576}));
    engine_.input().mouseMove({500, 50});
    frames(1);
    // The pointer is in the lower bar, so its position relative to the view is 50 - 96 = -46,
    // while the GUI version gives 96, the view's own edge.
    EXPECT_EQ(CameraRatio::mousePosition(), engine::Vec3(500, -46, 0));
    EXPECT_EQ(CameraRatio::guiMousePosition(), engine::Vec2(500, 96));

    // The bars are black on screen, the picture the camera's own colour.
    cam->backgroundColor = engine::Color(1, 1, 1);
    const auto& px = engine::RenderService::of(world()).capture();
    EXPECT_EQ(px.atScreen(500, 50), (engine::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(px.atScreen(500, 400), (engine::Rgba8{255, 255, 255, 255}));

    // At the wanted ratio the view fills the screen and the bar camera goes.
    screen(1920, 1080);
    // SetCamera is called by hand after the screen change; the viewport is right at once, but the
    // bar camera is looked for only after a frame.
    CameraRatio::SetCamera();
    expectRect(cam->rect, {0, 0, 1, 1}, "16:9");
    frames(1);
    EXPECT_FALSE(CameraRatio::backgroundCam);
    EXPECT_EQ(world().find("BackgroundCam"), nullptr);

    // Too wide: bars left and right.
    screen(2400, 1080);
    CameraRatio::SetCamera();
    expectRect(cam->rect, {0.1f, 0, 0.8f, 1}, "20:9");
}

TEST_F(CameraFittingTest, CameraRatioWithoutAnyCameraLogs) {
    engine::LogCapture log;
    world().createObject("ratio")->addComponent<CameraRatio>();
    EXPECT_TRUE(log.contains("No camera available"));
    EXPECT_FALSE(CameraRatio::cam);
}

TEST_F(CameraFittingTest, OnlyOneBackgroundCameraSurvives) {
    auto* first = world().createObject("bg");
    first->addComponent<BackgroundCam>();
    auto* second = world().createObject("bg again");
    second->addComponent<BackgroundCam>();
    engine::Ref<engine::GameObject> secondRef(second);  // the object is freed: ask through a handle
    frames(1);
    EXPECT_EQ(first->name(), "[BackgroundCamera]");
    EXPECT_EQ(first->scene(), world().persistentScene());
    EXPECT_FALSE(secondRef);
}

TEST_F(CameraFittingTest, SetSortingLayerAndTakeOutRight) {
    auto* g = world().createObject("thing");
    auto* sprite = g->addComponent<engine::SpriteRenderer>();
    std::vector<std::uint8_t> px(4 * 200 * 100, 255);
    sprite->setTexture(engine::RenderService::of(world()).textures().createTexture(200, 100, px.data()));
    auto* set = g->addComponent<SetSortingLayer>();
    set->MySortingLayer = "FX";
    set->MySortingOrderInLayer = 7;
    frames(1);
    EXPECT_EQ(sprite->sortingLayerName(), "FX");
    EXPECT_EQ(sprite->sortingOrder(), 7);
    EXPECT_EQ(set->MyRenderer.get(), sprite);

    screen(1920, 1080);
    auto* camObj = world().createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({1, 0, -10});
    camObj->addComponent<Camera>()->orthographicSize = 5.4f;
    g->transform().setPosition({0, 2, 3});
    TakeOutGameObject::Right(*g);
    // The camera at x 1 sees 5.4 * 1920 / 1080 = 9.6 units to its right; the object ends 2 units
    // beyond that edge, with y and z kept.
    EXPECT_NEAR(g->transform().position().x, 1 + 9.6f + 2.f, 1e-4f);
    EXPECT_EQ(g->transform().position().y, 2);
    EXPECT_EQ(g->transform().position().z, 3);
}

}  // namespace
