// The panel animator: the default clip on activation, triggers, the "next" clip that lets a
// trigger play again, and clips read from scene data and data files.
#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/canvas_group.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Animator;

class AnimatorTest : public ui_testing::UiFixture {
protected:
    AnimatorTest() {
        panel = image("Panel", {0.5f, 0.5f}, {0, 0}, {800, 600});
        panel->gameObject().setActive(false);
        anim = panel->gameObject().addComponent<Animator>();
        anim->setClipFile("anim/panel");
    }
    float scale() const { return panel->gameObject().transform().localScale().x; }
    float alpha() const { return panel->gameObject().getComponent<engine::CanvasGroup>()->alpha; }

    RectTransform* panel = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, OpensByDefaultClosesOnTriggerAndOpensAgainFromItsRestPose) {
    panel->gameObject().setActive(true);
    EXPECT_EQ(anim->currentState(), "open");
    EXPECT_FLOAT_EQ(scale(), 0.6f);  // the first pose shows at once, no frame at full size
    EXPECT_FLOAT_EQ(alpha(), 0.f);
    frames(60);
    EXPECT_EQ(anim->currentState(), "shown");
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FLOAT_EQ(alpha(), 1.f);

    anim->setTrigger("trigger");
    EXPECT_EQ(anim->currentState(), "close");
    frames(9);
    const float midway = anim->normalizedTime();
    EXPECT_GT(midway, 0.f);
    anim->setTrigger("trigger");  // its clip is already playing: nothing restarts
    EXPECT_FLOAT_EQ(anim->normalizedTime(), midway);
    frames(30);
    EXPECT_FLOAT_EQ(scale(), 0.f);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.f);

    panel->gameObject().setActive(false);
    panel->gameObject().setActive(true);
    EXPECT_EQ(anim->currentState(), "open");
    EXPECT_FLOAT_EQ(scale(), 0.6f);  // of the rest scale, not of the closed one
}

TEST_F(AnimatorTest, TouchFeedbackPlaysOnEveryTriggerOnceItHasEnded) {
    panel->gameObject().setActive(true);
    frames(60);
    for (int round = 0; round < 2; ++round) {
        anim->setTrigger("enter");
        EXPECT_EQ(anim->currentState(), "pulse");
        frames(6);
        EXPECT_GT(scale(), 1.02f);
        frames(30);
        EXPECT_EQ(anim->currentState(), "shown");
        EXPECT_FLOAT_EQ(scale(), 1.f);
    }
    engine::LogCapture log;
    anim->setTrigger("nothing-by-that-name");
    EXPECT_EQ(anim->currentState(), "shown");
}

TEST_F(AnimatorTest, SceneClipsMoveUiElementsByTheirAnchoredPositionAndBadDataIsRefused) {
    const engine::TypeInfo* type = engine::TypeRegistry::global().find("Animator");
    ASSERT_NE(type, nullptr);
    auto* slide = panel->gameObject().addComponent<Animator>();
    anim->setEnabled(false);
    type->findField("clips")->set(*slide, engine::Json::parse(R"([
        {"name": "in", "position": [[0, [0, -300]], [0.5, [0, 0]]]}])"), nullptr);
    type->findField("defaultClip")->set(*slide, "in", nullptr);
    panel->setAnchoredPosition({40, 20});
    panel->gameObject().setActive(true);
    EXPECT_EQ(panel->anchoredPosition(), engine::Vec2(40, -280));
    frames(60);
    EXPECT_EQ(panel->anchoredPosition(), engine::Vec2(40, 20));

    const char* bad[] = {
        R"([{"name": "x", "scale": [[0.5, 1], [0.1, 2]]}])",  // keys out of order
        R"([{"name": "x", "alpha": [[0, [1, 1]]]}])",         // alpha is a number
        R"([{"scale": [[0, 1]]}])",                          // no name
        R"([{"name": "x", "wobble": []}])",                  // unknown track
    };
    for (const char* b : bad)
        EXPECT_THROW(type->findField("clips")->set(*slide, engine::Json::parse(b), nullptr), engine::FieldError) << b;
    engine::LogCapture quiet;  // the missing file is logged as well
    EXPECT_THROW(type->findField("clipFile")->set(*slide, "anim/none", nullptr), engine::FieldError);
    EXPECT_THROW(type->findField("clipFile")->set(*slide, "../anim/panel", nullptr), engine::FieldError);
}

}  // namespace
