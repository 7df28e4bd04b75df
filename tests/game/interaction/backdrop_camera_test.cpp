// The backdrop camera behind a fitted camera: it draws only while the fitting leaves bars, and
// then over the whole screen at the fitted camera's scale, from the first frame of a new shape.
#include "game/interaction/backdrop_camera.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "game/interaction/camera_fitting.hpp"
#include "support/engine_fixture.hpp"

namespace {

class BackdropCameraTest : public testing_support::EngineFixture {
protected:
    template <typename Fit>
    void build() {
        engine::GameObject* g = world().createObject("Main Camera");
        g->setTag("MainCamera");
        g->transform().setPosition({0, 0, -10});
        main = g->addComponent<engine::Camera>();
        g->addComponent<Fit>();
        engine::GameObject* child = world().createObject("BackdropCamera");
        child->transform().setParent(&g->transform(), false);
        backdrop = child->addComponent<engine::Camera>();
        backdrop->depth = -1;
        child->addComponent<BackdropCamera>();
    }

    void expectShape(int w, int h, bool bars) {
        const std::string what = std::to_string(w) + "x" + std::to_string(h);
        engine::Screen::of(world()).setSize(w, h);
        frames(1);  // the fitting and the backdrop answer within the same frame
        EXPECT_EQ(backdrop->enabled(), bars) << what;
        EXPECT_FLOAT_EQ(backdrop->orthographicSize, main->orthographicSize) << what;
        EXPECT_TRUE(backdrop->rect == (engine::Rect{0, 0, 1, 1})) << what;
        EXPECT_EQ(engine::Camera::main(world()), main) << what;
    }

    engine::Camera* main = nullptr;
    engine::Camera* backdrop = nullptr;
};

TEST_F(BackdropCameraTest, LandscapeFittingDrawsOnlyBesideOrAroundTheView) {
    build<AdaptativeCameraLandscape>();
    struct Shape {
        int w, h;
        bool bars;
    };
    // From 4:3 to 2:1 the view fills the screen; wider gets side bars, squarer bars above and below.
    for (const Shape& s : {Shape{1920, 1080, false}, Shape{2520, 1080, true}, Shape{1024, 768, false},
                           Shape{2400, 1080, true}, Shape{2160, 1080, false}, Shape{1000, 1000, true},
                           Shape{1920, 1080, false}})
        expectShape(s.w, s.h, s.bars);
}

TEST_F(BackdropCameraTest, PortraitFittingTallPhonesAndALandscapeWindow) {
    build<AdaptativeCameraPortrait>();
    struct Shape {
        int w, h;
        bool bars;
    };
    for (const Shape& s : {Shape{1080, 1920, false}, Shape{1080, 2520, true}, Shape{1080, 2160, false},
                           Shape{1920, 1080, true}, Shape{1080, 2340, true}})
        expectShape(s.w, s.h, s.bars);
}

}  // namespace
