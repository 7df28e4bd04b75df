/*
 * Feeds touch and mouse events to the engine, runs a frame after each, and checks which pointer
 * notices arrive and in what order. The fixture places a camera and two collider objects, Button
 * at the origin and Other three units to its right, and both append to one shared log. Tests aim
 * in world units, which are converted to pixels through the camera, then compare and empty the
 * log. The last test uses a bare World to check how the chosen platform changes mouse reporting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/input/input_platform.hpp"
#include "engine/input/input_state.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/camera.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

// Records each notice as object name and kind, such as "Button:down". The vector is borrowed, and
// put() dereferences out, so it must be set before a notice can arrive.
class PressLog : public Behaviour {
public:
    std::vector<std::string>* out = nullptr;
    void onPointerDown() override { put("down"); }
    void onPointerUp() override { put("up"); }
    void onPointerUpAsButton() override { put("click"); }
    void onPointerExit() override { put("exit"); }

private:
    void put(const char* what) { out->push_back(gameObject().name() + ":" + what); }
};

class PointerNoticesTest : public testing_support::EngineFixture {
protected:
    PointerNoticesTest() {
        GameObject* cam = world().createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        camera = cam->addComponent<Camera>();
        button = make("Button", {0, 0});
        make("Other", {3, 0});
    }
    GameObject* make(const std::string& name, Vec2 at) {
        GameObject* g = world().createObject(name);
        g->transform().setPosition({at.x, at.y, 0});
        g->addComponent<BoxCollider2D>();
        g->addComponent<PressLog>()->out = &log;
        return g;
    }
    glm::vec2 px(Vec2 w) {
        const Vec3 s = camera->worldToScreenPoint({w.x, w.y, 0});
        return {s.x, s.y};
    }
    std::vector<std::string> take() {
        auto out = std::move(log);
        // A moved-from vector has unspecified contents, so this clear is what guarantees that the
        // next take() returns only later notices.
        log.clear();
        return out;
    }
    Camera* camera = nullptr;
    GameObject* button = nullptr;
    std::vector<std::string> log;
};

using Events = std::vector<std::string>;

TEST_F(PointerNoticesTest, TouchPressAndReleaseOnTheSameColliderIsAClick) {
    engine_.input().touchDown(7, px({0.1f, 0.1f}));
    frames(1);
    EXPECT_EQ(take(), (Events{"Button:down"}));
    // The finger has moved 0.1 units but is still over Button, so this counts as a click, reported
    // before the up.
    engine_.input().touchUp(7, px({0.2f, 0.1f}));
    frames(1);
    EXPECT_EQ(take(), (Events{"Button:click", "Button:up"}));
}

TEST_F(PointerNoticesTest, SlidingOffEndsWithAnExitAndAReleaseWithoutClick) {
    engine_.input().touchDown(1, px({0, 0}));
    frames(1);
    // This is the centre of Other, which logs nothing: sliding a held finger onto a collider does
    // not press it.
    engine_.input().touchMove(1, px({3, 0}));
    frames(1);
    EXPECT_EQ(take(), (Events{"Button:down", "Button:exit"}));
    engine_.input().touchUp(1, px({3, 0}));
    frames(1);
    EXPECT_EQ(take(), (Events{"Button:up"}));  // the release goes to the pressed one only
}

TEST_F(PointerNoticesTest, CanceledTouchEndsThePressWithoutClick) {
    engine_.input().touchDown(1, px({0, 0}));
    frames(1);
    // The finger is still over Button here, so only the cancel explains the missing click.
    engine_.input().touchCancel(1);
    frames(1);
    EXPECT_EQ(take(), (Events{"Button:down", "Button:up"}));
}

TEST_F(PointerNoticesTest, LayerTwoAndSecondFingersAreIgnored) {
    button->setLayer(Physics2D::kIgnoreRaycastLayer);
    engine_.input().touchDown(1, px({0, 0}));
    frames(1);
    engine_.input().touchUp(1, px({0, 0}));
    frames(1);
    EXPECT_TRUE(take().empty());

    button->setLayer(0);
    engine_.input().touchDown(1, px({5, 3}));  // finger 0, on nothing
    frames(1);
    engine_.input().touchDown(2, px({0, 0}));  // finger 1 is not the pointer
    frames(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(PointerNoticesTest, MouseHoverAndClick) {
    engine_.input().mouseMove(px({3, 0}));
    frames(1);
    engine_.input().mouseDown(px({3, 0}));
    frames(1);
    engine_.input().mouseUp(px({3, 0}));
    frames(1);
    // Unlike a lifted finger, the mouse still hovers after its release, so the exit comes only
    // with this move away.
    engine_.input().mouseMove(px({6, 0}));
    frames(1);
    EXPECT_EQ(take(), (Events{"Other:down", "Other:click", "Other:up", "Other:exit"}));
}

TEST(InputPlatformTest, PhonesEmulateNothingAndReportNoMouse) {
    World w;
    auto input = std::make_shared<InputState>();
    w.setService<InputState>(input);
    EXPECT_TRUE(InputPlatform::of(w).emulatesTouchWithMouse());  // the window build's default
    EXPECT_TRUE(InputPlatform::set(w, "phone"));
    EXPECT_FALSE(InputPlatform::of(w).emulatesTouchWithMouse());
    EXPECT_FALSE(input->mousePresent());
    // An unknown name is refused and leaves the phone setting in place, as the next check shows.
    EXPECT_FALSE(InputPlatform::set(w, "toaster"));
    EXPECT_EQ(InputPlatform::of(w).kind(), InputPlatform::Kind::Phone);
    EXPECT_TRUE(InputPlatform::set(w, "web"));
    EXPECT_TRUE(InputPlatform::of(w).emulatesTouchWithMouse());
    EXPECT_TRUE(input->mousePresent());
}

}  // namespace
