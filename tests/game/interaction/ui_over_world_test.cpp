// Where UI covers the world: touchables that refuse touches over UI, world buttons that ignore
// presses over UI, and the UI half of the hold button.
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_event_system.hpp"
#include "engine/ui/ui_raycast.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/interaction/touch_game_object.hpp"
#include "game/interaction/world_buttons.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

using Events = std::vector<std::string>;

// The panel is the thing in the way: tests put their object at world (0, 0), right behind it, so
// one touch there meets both. Hiding the panel with setActive(false) gives the uncovered case with
// everything else unchanged.
class UiOverWorldTest : public InteractionFixture {
protected:
    UiOverWorldTest() {
        GameObject* c = world().createObject("Canvas");
        c->addComponent<Canvas>();
        c->addComponent<CanvasScaler>();
        // A 400 x 400 panel over the middle of the screen, where world (0, 0) is.
        panel = world().createObject("Panel", &c->transform());
        auto* rt = panel->addComponent<RectTransform>();
        rt->setAnchorMin({0.5f, 0.5f});
        rt->setAnchorMax({0.5f, 0.5f});
        rt->setSizeDelta({400, 400});
        panel->addComponent<UiImage>();
    }
    GameObject* panel = nullptr;
};

TEST_F(UiOverWorldTest, TouchablesRefuseTouchesOverUiOnlyWhenAsked) {
    TouchHandlerExtended::Init();
    GameObject* g = solid("Toy", {0, 0});
    auto* t = g->addComponent<TouchGameObject>();
    t->onTouched.addListener(Callback<>([this] { log.push_back("on"); }));
    frames(1);
    down(1, {0, 0});
    frames(1);
    up(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"on"}));  // forced through the UI by default
    // Only this flag changes between the two touches, so the silence that follows comes from the
    // panel and not from the toy's setup.
    t->setThroughUI(false);
    down(1, {0, 0});
    frames(1);
    EXPECT_TRUE(take().empty());
    // The finger goes up before the panel is hidden, so the last touch is a new press and not the
    // refused one carried on.
    up(1, {0, 0});
    frames(1);
    panel->setActive(false);
    down(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"on"}));
}

TEST_F(UiOverWorldTest, WorldButtonsIgnorePressesOverUi) {
    // The gate is static and this fixture does not reset it, so the test opens it itself; a shut
    // gate would make the first half pass for the wrong reason.
    ButtonWorld::corrutineFinished = true;
    GameObject* g = solid("Button", {0, 0});
    auto* b = g->addComponent<ButtonWorld>();
    // With no delay the event is due within the three frames below, so an empty log means the
    // press was refused and not that it is still waiting.
    b->time = 0;
    b->onTouched.addListener(Callback<>([this] { log.push_back("touched"); }));
    frames(1);
    down(1, {0, 0});
    frames(3);
    up(1, {0, 0});
    frames(1);
    EXPECT_TRUE(take().empty());
    panel->setActive(false);
    down(1, {0, 0});
    frames(3);
    EXPECT_EQ(take(), (Events{"touched"}));
}

TEST_F(UiOverWorldTest, HoldButtonOnAUiElement) {
    // The component sits on the panel itself, which gets no solid body here, so the press has to
    // arrive as UI pointer events.
    auto* b = panel->addComponent<TouchButtonExtend>();
    b->onPressBegan.addListener(Callback<>([this] { log.push_back("began"); }));
    b->onPressEnded.addListener(Callback<>([this] { log.push_back("ended"); }));
    frames(1);
    down(1, {0, 0});
    frames(1);
    EXPECT_TRUE(b->pressed);
    move(1, {4, 4});  // slides off the element: the press ends
    frames(1);
    up(1, {4, 4});
    frames(1);
    EXPECT_FALSE(b->pressed);
    // Both the slide and the release could end the press; a single "ended" shows that the release
    // after the slide adds nothing.
    EXPECT_EQ(take(), (Events{"began", "ended"}));
}

}  // namespace
