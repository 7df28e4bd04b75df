// Feedback of touchable objects: the scale pulse, the wobble back to rest, the tap cooldown.
#include <gtest/gtest.h>

#include "game/interaction/touch_feedback.hpp"
#include "game/interaction/touch_game_object.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

class TouchFeedbackTest : public InteractionFixture {
protected:
    TouchFeedbackTest() { TouchHandlerExtended::Init(); }
    void tap(Vec2 at) {
        down(1, at);
        frames(1);
        up(1, at);
        frames(1);
    }
};

TEST_F(TouchFeedbackTest, ScalePulseGoesOutAndBack) {
    GameObject* g = solid("Toy", {0, 0});
    g->addComponent<TouchGameObject>();
    auto* pulse = g->addComponent<TGOScaleAnimation>();
    pulse->scale = 2;
    frames(1);
    down(1, {0, 0});
    frames(1);
    engine_.runSeconds(0.2f);
    EXPECT_GT(g->transform().localScale().x, 1.5f);
    engine_.runSeconds(0.4f);
    EXPECT_NEAR(g->transform().localScale().x, 1.f, 1e-4);
}

TEST_F(TouchFeedbackTest, WobbleReturnsToTheRestingAngleAndTapsInsideTheCooldownAreIgnored) {
    engine_.runSeconds(0.5f);  // the cooldown counts from game time 0
    GameObject* g = solid("Toy", {0, 0}, {2, 2});
    g->transform().setEulerAngles({0, 0, 30});
    auto* fx = g->addComponent<TGOInteractuable>();  // adds the TouchGameObject it needs
    fx->canRotate = true;
    fx->angleRot = 15;
    fx->canScale = true;
    fx->scale = 1.5f;
    fx->time = 0.3f;
    frames(2);
    ASSERT_NE(g->getComponent<TouchGameObject>(), nullptr);

    tap({0, 0});
    const float firstTap = world().time().time();
    engine_.runSeconds(0.05f);
    tap({0.1f, 0});  // within 0.2 s of the first: ignored
    engine_.runSeconds(0.3f);
    EXPECT_NEAR(g->transform().eulerAngles().z, 30, 0.01);
    EXPECT_NEAR(g->transform().localScale().x, 1, 1e-4);
    const TypeInfo* info = TypeRegistry::global().find("TGOInteractuable");
    EXPECT_NEAR(info->findField("timeElpse")->get(*fx).get<float>(), firstTap, 0.05);

    tap({0, 0});  // long after: accepted, and back at 30 degrees again
    engine_.runSeconds(0.1f);
    EXPECT_GT(std::abs(g->transform().eulerAngles().z - 30), 1);
    engine_.runSeconds(0.4f);
    EXPECT_NEAR(g->transform().eulerAngles().z, 30, 0.01);
}

TEST_F(TouchFeedbackTest, AnimOnTouchEndHoldsTheEffectUntilRelease) {
    engine_.runSeconds(0.5f);
    GameObject* g = solid("Toy", {0, 0}, {5, 5});  // still under the finger once moved
    auto* fx = g->addComponent<TGOInteractuable>();
    fx->AnimOnTouchEnd = true;
    fx->canMove = true;
    fx->move = {1, 2, 0};
    fx->time = 0.2f;
    frames(2);
    down(1, {0, 0});
    frames(1);
    engine_.runSeconds(0.3f);
    EXPECT_NEAR(g->transform().position().y, 2, 1e-4);  // grown, and held
    up(1, {0, 0});
    frames(1);
    engine_.runSeconds(0.3f);
    EXPECT_NEAR(g->transform().position().y, 0, 1e-4);  // only y returns
    EXPECT_NEAR(g->transform().position().x, 1, 1e-4);
}

}  // namespace
