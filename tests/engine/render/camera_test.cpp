// Screen <-> world conversions through cameras with viewports, and the main / all-cameras lookups.
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include "engine/input/input_state.hpp"
#include "engine/render/screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::Camera;
using engine::Rect;
using engine::Vec3;

// Pins down how cameras turn screen points into world points and back, and which cameras the
// static lookups return. Tests build their cameras through makeCamera and compare vectors with
// expectNear. The expected numbers take a 1920x1080 screen with y pointing up until a test sets
// another size. The z of a screen point is its distance in front of the camera, so z 10 seen from
// a camera at z -10 lands on the plane z = 0.
class CameraTest : public testing_support::EngineFixture {
protected:
    Camera* makeCamera(const char* name, Vec3 pos, float size, Rect viewport = {0, 0, 1, 1}, float depth = 0) {
        auto* g = world().createObject(name);
        g->transform().setPosition(pos);
        auto* c = g->addComponent<Camera>();
        c->orthographicSize = size;
        c->rect = viewport;
        c->depth = depth;
        return c;
    }
};

// The same absolute tolerance serves world units and pixels, and z is compared too, so a lost
// depth fails as well.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST_F(CameraTest, ScreenAndWorldPointsThroughViewports) {
    // 1920x1080; each case: camera position, size, viewport, a screen point and where it lands.
    struct Case {
        const char* name;
        Vec3 cameraPos;
        float size;
        Rect viewport;
        Vec3 screen;
        Vec3 world;
    };
    // Size is half the view height: 5.4 gives a half width of 5.4 * 1920 / 1080 = 9.6, and a
    // camera at (3, 1) puts the top-right corner at (12.6, 6.4). The letterbox band is 810 pixels
    // high for 6 units, or 135 pixels a unit, so screen y 0 lies 540 / 135 = 4 units below the
    // centre.
    const Case cases[] = {
        {"centre of a full-screen camera", {0, 0, -10}, 5.4f, {0, 0, 1, 1}, {960, 540, 10}, {0, 0, 0}},
        {"bottom-left pixel corner", {0, 0, -10}, 5.4f, {0, 0, 1, 1}, {0, 0, 10}, {-9.6f, -5.4f, 0}},
        {"top-right, camera moved", {3, 1, -10}, 5.4f, {0, 0, 1, 1}, {1920, 1080, 10}, {12.6f, 6.4f, 0}},
        // Right half of the screen: aspect 960/1080, so half width 5.4 * 0.8889 = 4.8.
        {"centre of a right-half viewport", {0, 0, -10}, 5.4f, {0.5f, 0, 0.5f, 1}, {1440, 540, 10}, {0, 0, 0}},
        {"left edge of a right-half viewport", {0, 0, -10}, 5.4f, {0.5f, 0, 0.5f, 1}, {960, 540, 10}, {-4.8f, 0, 0}},
        // Letterboxed 4:3 band: y 0.125..0.875 of the screen.
        {"top of a letterbox band", {0, 0, -10}, 3.f, {0, 0.125f, 1, 0.75f}, {960, 945, 10}, {0, 3, 0}},
        {"outside the band maps beyond the view", {0, 0, -10}, 3.f, {0, 0.125f, 1, 0.75f}, {960, 0, 10},
         {0, -4.f, 0}},
    };
    for (const Case& c : cases) {
        Camera* cam = makeCamera(c.name, c.cameraPos, c.size, c.viewport);
        expectNear(cam->screenToWorldPoint(c.screen), c.world, c.name);
        expectNear(cam->worldToScreenPoint(c.world), c.screen, c.name);
        // Remove this case's camera and run a frame, so the next case starts without it.
        world().destroy(&cam->gameObject());
        frames(1);
    }
}

TEST_F(CameraTest, ViewportPointsPixelRectAndAspect) {
    Camera* cam = makeCamera("cam", {0, 0, -10}, 5, {0.25f, 0.5f, 0.5f, 0.5f});
    const Rect px = cam->pixelRect();
    // 0.25 * 1920 = 480 and 0.5 * 1080 = 540 give the corner, 0.5 * 1920 = 960 the width.
    EXPECT_EQ(px, (Rect{480, 540, 960, 540}));
    EXPECT_FLOAT_EQ(cam->aspect(), 960.f / 540.f);
    // Measured from the viewport's own corner: 240 / 960 = 0.25 and 540 / 540 = 1, with z passed
    // through.
    expectNear(cam->screenToViewportPoint({480 + 240, 540 + 540, 7}), {0.25f, 1.f, 7}, "viewport");
    // A viewport hanging off the screen is clamped to it.
    cam->rect = {0.75f, 0, 0.5f, 1};
    // The right edge would be at 1.25 * 1920 = 2400, so the width is cut to 1920 - 1440 = 480.
    EXPECT_EQ(cam->pixelRect(), (Rect{1440, 0, 480, 1080}));
}

TEST_F(CameraTest, RotatedCameraLooksAlongItsForward) {
    // Rolled 90 degrees about z: screen right is world up.
    Camera* cam = makeCamera("cam", {0, 0, -10}, 5, {0, 0, 1, 1});
    cam->transform().setLocalEulerAngles({0, 0, 90});
    const Vec3 right = cam->screenToWorldPoint({1920, 540, 10});
    EXPECT_NEAR(right.x, 0.f, 1e-3f);
    EXPECT_NEAR(right.y, 5.f * 1920.f / 1080.f, 1e-3f);
    expectNear(cam->worldToScreenPoint(right), {1920, 540, 10}, "round trip");
}

TEST_F(CameraTest, FollowsTheScreenSize) {
    Camera* cam = makeCamera("cam", {0, 0, -10}, 5);
    // Resized after the camera exists, so the camera must not hold on to the size it was created
    // under.
    engine::Screen::of(world()).setSize(1000, 500);
    EXPECT_EQ(engine::Screen::of(world()).size(), glm::ivec2(1000, 500));
    EXPECT_EQ(engine_.input().screenSize(), glm::ivec2(1000, 500));  // touches convert alike
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    // Depth 0 stays on the camera's own plane, z -10. The half width is 5 * 2 = 10.
    expectNear(cam->screenToWorldPoint({1000, 500, 0}), {10, 5, -10}, "corner");
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(world()), nullptr);
    Camera* untagged = makeCamera("plain", {}, 5);
    Camera* disabled = makeCamera("off", {}, 5);
    disabled->gameObject().setTag("MainCamera");
    disabled->setEnabled(false);
    Camera* inactive = makeCamera("inactive", {}, 5);
    inactive->gameObject().setTag("MainCamera");
    inactive->gameObject().setActive(false);
    // Neither the tag alone nor being enabled alone is enough, and an inactive object rules its
    // camera out.
    EXPECT_EQ(Camera::main(world()), nullptr);
    Camera* main = makeCamera("Main Camera", {}, 5);
    main->gameObject().setTag("MainCamera");
    Camera* second = makeCamera("Second", {}, 5);
    second->gameObject().setTag("MainCamera");
    EXPECT_EQ(Camera::main(world()), main);
    (void)untagged;
}

TEST_F(CameraTest, AllCamerasByDepthThenCreation) {
    Camera* a = makeCamera("a", {}, 5, {0, 0, 1, 1}, 1);
    Camera* b = makeCamera("b", {}, 5, {0, 0, 1, 1}, -2147483648.f);
    Camera* c = makeCamera("c", {}, 5, {0, 0, 1, 1}, 1);
    Camera* off = makeCamera("off", {}, 5, {0, 0, 1, 1}, 0);
    off->setEnabled(false);
    // b has the lowest depth, a and c tie at 1 and keep creation order, and off is left out
    // although its depth 0 would sort between them.
    EXPECT_EQ(Camera::allCameras(world()), (std::vector<Camera*>{b, a, c}));
}

}  // namespace
