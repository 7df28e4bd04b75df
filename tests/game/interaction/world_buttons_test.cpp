// World buttons (the static gate of skeleton buttons, feedback, sprite swap) and hold buttons.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/pointer_events.hpp"
#include "game/interaction/world_buttons.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

using Events = std::vector<std::string>;

// Every ButtonWorld shares one static gate, corrutineFinished. It is opened on the way in and
// again on the way out, so a test that stops in the middle of a skeleton sequence cannot leave the
// buttons of the next test dead.
class WorldButtonTest : public InteractionFixture {
protected:
    WorldButtonTest() { ButtonWorld::corrutineFinished = true; }
    ~WorldButtonTest() override { ButtonWorld::corrutineFinished = true; }

    // Builds a solid object with a button that logs its own name. `time` is the delay from the
    // press to onTouched. The name is captured by value because the callback runs long after this
    // call has returned.
    ButtonWorld* button(const std::string& name, Vec2 at, ButtonWorld::TypeButtonWorld type, float time = 0.1f) {
        GameObject* g = solid(name, at);
        if (type == ButtonWorld::TypeButtonWorld::SpineSkeleton) g->addComponent<SkeletonAnimation>();
        auto* b = g->addComponent<ButtonWorld>();
        b->type = type;
        b->time = time;
        b->scale = 1.5f;
        b->onTouched.addListener(Callback<>([this, name] { log.push_back(name); }));
        return b;
    }
    // A press and a release with one frame for each, so the button sees them as separate steps. A
    // tap therefore costs two frames of the button's delay.
    void tap(Vec2 at) {
        down(9, at);
        frames(1);
        up(9, at);
        frames(1);
    }
};

TEST_F(WorldButtonTest, ScaleButtonsFireEachPressTimeAfterIt) {
    ButtonWorld* b = button("B", {0, 0}, ButtonWorld::TypeButtonWorld::ScaleAnimation, 0.1f);
    frames(1);
    tap({0, 0});
    tap({0, 0});  // no gate for scale buttons
    EXPECT_GT(b->transform().localScale().x, 1.f);  // pulsing
    EXPECT_TRUE(take().empty());
    // Both presses began before this point, so another 0.1 s covers the delay of each. Two entries
    // show that the second tap neither restarted nor replaced the first one's timer.
    engine_.runSeconds(0.1f);
    EXPECT_EQ(take(), (Events{"B", "B"}));
    engine_.runSeconds(0.5f);
    // Two overlapping pulses must still end at scale 1, not at a scale the second pulse picked up
    // halfway through the first.
    EXPECT_NEAR(b->transform().localScale().x, 1.f, 1e-4);
}

TEST_F(WorldButtonTest, ASkeletonButtonHoldsEveryWorldButtonUntilItsSequenceEnds) {
    ButtonWorld* spine = button("Spine", {-2, 0}, ButtonWorld::TypeButtonWorld::SpineSkeleton, 0.3f);
    button("Other", {2, 0}, ButtonWorld::TypeButtonWorld::ScaleAnimation, 0.f);
    frames(1);
    tap({-2, 0});
    auto* skeleton = spine->gameObject().getComponent<SkeletonAnimation>();
    EXPECT_EQ(skeleton->currentAnimation(), "button");
    EXPECT_FALSE(ButtonWorld::corrutineFinished);
    // One tap on another button of another type and one on the busy button itself: both must be
    // dropped, not queued until the gate opens.
    tap({2, 0});
    tap({-2, 0});
    // Counted from the press, "button" plays until 0.3 s and the gate opens near 0.5 s. The tap
    // frames plus 0.35 s land between the two, and the 0.25 s run further down goes past the
    // opening. The log is still empty at the first stop, so the event does not come with the
    // switch to idle.
    engine_.runSeconds(0.35f);
    EXPECT_EQ(skeleton->currentAnimation(), "idle");
    EXPECT_FALSE(ButtonWorld::corrutineFinished);  // open 0.2 s after idle starts
    EXPECT_TRUE(take().empty());
    engine_.runSeconds(0.25f);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    EXPECT_EQ(take(), (Events{"Spine"}));  // the presses while it was shut left nothing behind
    tap({2, 0});
    // This button has a delay of 0, so a single extra frame is ample for its event.
    frames(1);
    EXPECT_EQ(take(), (Events{"Other"}));
}

TEST_F(WorldButtonTest, TheGateReopensWhenTheSequenceCannotFinish) {
    for (const char* how : {"deactivated", "destroyed"}) {
        SCOPED_TRACE(how);
        ButtonWorld* spine = button("Spine", {-2, 0}, ButtonWorld::TypeButtonWorld::SpineSkeleton, 0.3f);
        frames(1);
        tap({-2, 0});
        ASSERT_FALSE(ButtonWorld::corrutineFinished);
        // Wrapped in std::string because == on two char pointers would compare addresses, not
        // letters.
        if (std::string(how) == "deactivated") spine->gameObject().setActive(false);
        else world().destroy(&spine->gameObject());
        frames(1);
        // One frame is far less than the sequence needs, so the gate was opened by the button
        // going away. The second that follows shows that the cut sequence does not fire its event
        // late.
        EXPECT_TRUE(ButtonWorld::corrutineFinished);
        engine_.runSeconds(1.f);
        EXPECT_TRUE(take().empty());
        // The deactivated button still exists and is removed here, so that the next button stands
        // alone at (-2, 0). In the other pass the pointer is already dead and must not be used.
        if (std::string(how) == "deactivated") world().destroy(&spine->gameObject());
        frames(1);
    }
    // Disabling only the component leaves the sequence running: it opens the gate itself.
    ButtonWorld* spine = button("Spine", {-2, 0}, ButtonWorld::TypeButtonWorld::SpineSkeleton, 0.1f);
    frames(1);
    tap({-2, 0});
    spine->setEnabled(false);
    // Checked with no frame in between: disabling the component does not itself open the gate. The
    // sequence needs about 0.1 + 0.2 = 0.3 s, so 0.4 s is enough for it to finish and fire.
    EXPECT_FALSE(ButtonWorld::corrutineFinished);
    engine_.runSeconds(0.4f);
    EXPECT_TRUE(ButtonWorld::corrutineFinished);
    EXPECT_EQ(take(), (Events{"Spine"}));
}

TEST_F(WorldButtonTest, PressedSpriteShowsWhileHeldWhateverTheType) {
    ButtonWorld* b = button("B", {0, 0}, ButtonWorld::TypeButtonWorld::None);
    // The renderer joins after the button, so the button cannot rely on finding it at the moment
    // it is added.
    auto* sprite = b->gameObject().addComponent<SpriteRenderer>();
    sprite->sprite = "ui/button";
    b->pressedSprite = "ui/button_pressed";
    frames(1);
    down(1, {0, 0});
    frames(1);
    EXPECT_EQ(sprite->sprite, "ui/button_pressed");
    move(1, {4, 4});  // released away from it still swaps back
    frames(1);
    up(1, {4, 4});
    frames(1);
    EXPECT_EQ(sprite->sprite, "ui/button");
    // The helper's default delay is 0.1 s, and the event still comes although the finger was
    // lifted elsewhere.
    engine_.runSeconds(0.2f);
    EXPECT_EQ(take(), (Events{"B"}));
}

class HoldButtonTest : public InteractionFixture {
protected:
    // All three events write to one log, so the tests check their order as well as their number.
    // "held" is written once per update for each press that is down.
    TouchButtonExtend* hold() {
        GameObject* g = solid("Hold", {0, 0});
        auto* b = g->addComponent<TouchButtonExtend>();
        b->onPressBegan.addListener(Callback<>([this] { log.push_back("began"); }));
        b->onPressed.addListener(Callback<>([this] { log.push_back("held"); }));
        b->onPressEnded.addListener(Callback<>([this] { log.push_back("ended"); }));
        return b;
    }
};

TEST_F(HoldButtonTest, WorldPressHeldAndReleased) {
    TouchButtonExtend* b = hold();
    down(1, {0, 0});
    frames(1);  // the press notice comes before the frame's update
    EXPECT_TRUE(b->istouching);
    EXPECT_EQ(take(), (Events{"began", "held"}));
    frames(2);
    EXPECT_EQ(take(), (Events{"held", "held"}));
    // The release is handled before the update of its frame, so that frame adds "ended" and no
    // last "held". Lifting the finger at (3, 3), away from the button, ends the press all the
    // same.
    up(1, {3, 3});
    frames(1);
    EXPECT_EQ(take(), (Events{"ended"}));
}

TEST_F(HoldButtonTest, HeldAsUiAndWorldAtOnceFiresTwiceAFrame) {
    TouchButtonExtend* b = hold();
    UiPointerEvent e;
    // The UI handler is called directly, so no canvas is needed. It logs "began" at once; the
    // world press adds its own "began" in the next frame, and the update then fires "held" once
    // for each of the two.
    b->onUiPointerDown(e);
    down(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"began", "began", "held", "held"}));
    // Sliding off the UI element ends that press; the later release adds nothing.
    b->onUiPointerExit(e);
    b->onUiPointerUp(e);
    frames(1);
    // One "ended" belongs to the UI press, and the single "held" comes from the world press, which
    // is still down.
    EXPECT_EQ(take(), (Events{"ended", "held"}));
}

}  // namespace
