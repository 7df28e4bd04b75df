// Touchable objects: holding, sliding in and out, one object per finger; TouchEvent.
#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "game/interaction/touch_game_object.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

using Events = std::vector<std::string>;

class TouchableTest : public InteractionFixture {
protected:
    TouchableTest() { TouchHandlerExtended::Init(); }
    TouchGameObject* touchable(const std::string& name, Vec2 at, bool fromOut = true) {
        GameObject* g = solid(name, at);
        auto* t = g->addComponent<TouchGameObject>();
        t->touchFromOut = fromOut;
        t->onTouched.addListener(Callback<>([this, name] { log.push_back(name + ":on"); }));
        t->offTouched.addListener(Callback<>([this, name] { log.push_back(name + ":off"); }));
        return t;
    }
};

TEST_F(TouchableTest, SlideInAndOut) {
    struct Case {
        bool fromOut;
        Events slideIn, slideOut;
    };
    const Case cases[] = {
        {true, {"A:on"}, {"A:off"}},
        {false, {}, {}},  // a finger that began elsewhere never counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromOut);
        TouchGameObject* t = touchable("A", {0, 0}, c.fromOut);
        frames(1);
        down(1, {3, 0});  // begins on empty space
        frames(1);
        EXPECT_TRUE(take().empty());
        move(1, {0.2f, 0});
        frames(1);
        EXPECT_EQ(take(), c.slideIn);
        move(1, {3, 0});
        frames(1);
        EXPECT_EQ(take(), c.slideOut);
        up(1, {3, 0});
        frames(1);
        EXPECT_TRUE(take().empty());
        EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());

        // After a slide-out a new touch that begins on the object is taken at once, and a lift
        // anywhere lets go.
        down(1, {0, 0});
        frames(1);
        EXPECT_EQ(take(), (Events{"A:on"}));
        up(1, {0, 0});
        frames(1);
        EXPECT_EQ(take(), (Events{"A:off"}));
        world().destroy(&t->gameObject());
        frames(1);
    }
}

TEST_F(TouchableTest, AFingerHoldsOneObjectAtATime) {
    touchable("A", {0, 0});
    touchable("B", {0.8f, 0});  // overlaps A on its right; registered after A
    frames(1);
    down(1, {-0.3f, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"A:on"}));
    EXPECT_EQ(TouchHandlerInterface::fingerIds, std::vector<int>{0});
    move(1, {0.45f, 0});  // inside both: B is drawn later, so the point query yields B
    frames(1);
    // A lets go first (it registered first), so B takes the finger in the same dispatch.
    EXPECT_EQ(take(), (Events{"A:off", "B:on"}));
    EXPECT_EQ(TouchHandlerInterface::fingerIds, std::vector<int>{0});
    up(1, {0.45f, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"B:off"}));
}

TEST_F(TouchableTest, SlidingTheOtherWayTakesOneFrameMore) {
    touchable("A", {0, 0});
    touchable("B", {0.8f, 0});
    frames(1);
    down(1, {1.0f, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"B:on"}));
    move(1, {-0.3f, 0});
    frames(1);
    // A is asked first and refuses (the finger is still B's); B then lets go.
    EXPECT_EQ(take(), (Events{"B:off"}));
    frames(1);  // the next held event finds the finger free
    EXPECT_EQ(take(), (Events{"A:on"}));
}

TEST_F(TouchableTest, ReactivationFreesTheObjectAndTheUiFlagIsRegistered) {
    TouchGameObject* t = touchable("A", {0, 0});
    frames(1);
    down(1, {0, 0});
    frames(1);
    EXPECT_FALSE(t->isFree());
    t->gameObject().setActive(false);
    t->gameObject().setActive(true);
    EXPECT_TRUE(t->isFree());
    const TypeInfo* info = TypeRegistry::global().find("TouchGameObject");
    ASSERT_NE(info->findField("forceThroughUI"), nullptr);
    ASSERT_NE(info->findField("actualTouchFingerId"), nullptr);
    EXPECT_EQ(info->findField("actualTouchFingerId")->get(*t), -1);
}

class TouchEventTest : public InteractionFixture {};

TEST_F(TouchEventTest, SlideOffEndsWithoutClickAndLiftOnTheObjectClicks) {
    GameObject* g = solid("Button", {0, 0});
    auto* e = g->addComponent<TouchEvent>();
    for (auto [list, name] : {std::pair{&e->onTouchBegan, "began"}, {&e->onTouchPressed, "pressed"},
                              {&e->onTouchEnded, "ended"}, {&e->onTouchClick, "click"}})
        list->addListener(Callback<>([this, n = std::string(name)] { log.push_back(n); }));
    frames(1);
    ASSERT_TRUE(TouchHandler::instance);  // its first run made the global basic dispatcher
    down(1, {0, 0});
    frames(1);
    move(1, {3, 0});
    frames(1);
    up(1, {3, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"began", "ended"}));
    down(1, {0.1f, 0});
    frames(1);
    up(1, {0.2f, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"began", "ended", "click"}));

    // An object of the same name answers for it.
    GameObject* twin = solid("Button", {4, 0});
    down(1, {4, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"began"}));
    (void)twin;
}

}  // namespace
