// The two touch dispatchers: the call order per phase, list semantics, multitouch, the mouse
// emulation rule, the active flag and receiver registration.
#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/input/input_platform.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

using Events = std::vector<std::string>;

// A receiver that writes each of its five operations as "<name>.<op><finger>".
class Receiver : public TouchHandlerInterface {
public:
    // Borrowed, not owned. It must be set before the first event arrives, because put() uses it
    // without a check.
    std::vector<std::string>* out = nullptr;
    std::string name = "r";
    void onTouchBegan(int f, Vec2) override { put("began", f); }
    void ontouchStationary(int f, Vec2) override { put("stationary", f); }
    void onTouchMoved(int f, Vec2) override { put("moved", f); }
    void onTouchEnded(int f, Vec2) override { put("ended", f); }
    void onTouchPressed(int f, Vec2) override { put("pressed", f); }

private:
    // Finger 0 beginning on receiver "a" is written as "a.began0". The position is not logged.
    void put(const char* op, int f) { out->push_back(name + "." + op + std::to_string(f)); }
};

// The fixture turns each callback into a string in one shared log, so a test can compare the exact
// order of calls across slots, lists and receivers. take() hands over what was logged since the
// last call, which splits the log by frame.
class TouchDispatchTest : public InteractionFixture {
protected:
    // Fills every slot and list of a dispatcher with handlers that write "<what>".
    void wire(TouchDispatcher& d) {
        // The label is captured by value because the callbacks are kept by the dispatcher and run
        // long after wire() has returned.
        auto w = [this](std::string what) {
            return TouchDispatcher::TouchEventCallback([this, what](int, Vec2) { log.push_back(what); });
        };
        // A slot is set by a call and a list is extended with +=. The two get different labels so
        // that their relative order shows in the log.
        d.onTouchBegan(w("slot.began"));
        d.onTouchStationary(w("slot.stationary"));
        d.onTouchMoved(w("slot.moved"));
        d.onTouchEnded(w("slot.ended"));
        d.onTouchPressed(w("slot.pressed"));
        d.touchBegan += w("list.began");
        d.touchStationary += w("list.stationary");
        d.touchMoved += w("list.moved");
        d.touchEnded += w("list.ended");
        d.touchPressed += w("list.pressed");
    }
    Receiver* receiver(const std::string& name) {
        // The world owns the component and the test only borrows the pointer. Log and name are
        // filled in before any frame runs, so the receiver is ready when events start.
        auto* r = world().createObject(name)->addComponent<Receiver>();
        r->out = &log;
        r->name = name;
        return r;
    }
    // Drives finger 0 through began, moved, stationary, ended and a canceled second touch,
    // returning what each frame logged.
    std::vector<Events> phases() {
        std::vector<Events> out;
        down(1, {0, 0});
        frames(1);
        out.push_back(take());
        move(1, {1, 0});
        frames(1);
        out.push_back(take());
        // No input is fed before this frame, so the finger counts as stationary.
        frames(1);
        out.push_back(take());
        up(1, {1, 0});
        frames(1);
        out.push_back(take());
        down(2, {0, 0});
        frames(1);
        // Drops the began events of the second touch, so the last entry holds only what the cancel
        // frame logged.
        take();
        input().touchCancel(2);
        frames(1);
        out.push_back(take());
        return out;
    }
};

// The slot comes before the list on began, but after it in the other phases. The attached receiver
// is called last and hears began, moved and ended, but not pressed or stationary.
TEST_F(TouchDispatchTest, BasicDispatcherCallOrderPerPhase) {
    GameObject* g = world().createObject("Controller");
    auto* d = g->addComponent<TouchHandler>();
    wire(*d);
    // No global dispatcher exists in this test, so the receiver gets its events through this
    // attachment alone.
    d->setTouchHandlerInterface(receiver("attached"));
    const std::vector<Events> expected = {
        {"slot.began", "list.began", "attached.began0"},
        {"list.pressed", "list.moved", "slot.moved", "slot.pressed", "attached.moved0"},
        {"list.pressed", "list.stationary", "slot.stationary", "slot.pressed"},  // no receiver call
        {"list.ended", "slot.ended", "attached.ended0"},
        {},  // canceled: nothing at all
    };
    EXPECT_EQ(phases(), expected);
}

// The receivers are created after wire(), so their entries stand behind the "list" ones and run in
// order of creation. They run inside the list phase, which puts them before the slots for moved,
// stationary and ended, but after the slot for began.
TEST_F(TouchDispatchTest, GlobalDispatcherReachesReceiversThroughItsLists) {
    TouchHandlerExtended::Init();
    TouchHandlerExtended* d = TouchHandlerExtended::instance.get();
    ASSERT_NE(d, nullptr);
    wire(*d);
    receiver("a");
    receiver("b");
    const std::vector<Events> expected = {
        {"slot.began", "list.began", "a.began0", "b.began0"},
        // every receiver's pressed comes before any receiver's moved
        {"list.pressed", "a.pressed0", "b.pressed0", "list.moved", "a.moved0", "b.moved0", "slot.moved",
         "slot.pressed"},
        {"list.pressed", "a.pressed0", "b.pressed0", "list.stationary", "a.stationary0", "b.stationary0",
         "slot.stationary", "slot.pressed"},
        {"list.ended", "a.ended0", "b.ended0", "slot.ended"},
        {},
    };
    EXPECT_EQ(phases(), expected);
}

TEST_F(TouchDispatchTest, ListsRunOverASnapshotOfThemselves) {
    auto* d = world().createObject("Controller")->addComponent<TouchHandler>();
    // self is declared before it is assigned so that its own callback can refer to it in order to
    // remove it.
    TouchDispatcher::TouchEventCallback self, late([this](int, Vec2) { log.push_back("late"); });
    self = TouchDispatcher::TouchEventCallback([&, d](int, Vec2) {
        log.push_back("self");
        d->touchBegan.remove(self);  // removes itself and adds another during the dispatch
        d->touchBegan.add(late);
    });
    d->touchBegan += self;
    d->touchBegan += TouchDispatcher::TouchEventCallback([this](int, Vec2) { log.push_back("next"); });
    down(1, {0, 0});
    frames(1);
    // The removal does not make the dispatch skip "next", and the callback just added does not run
    // yet.
    EXPECT_EQ(take(), (Events{"self", "next"}));
    up(1, {0, 0});
    frames(1);
    down(1, {0, 0});
    frames(1);
    // The second touch sees the edited list: "self" is gone and "late" stands at the end.
    EXPECT_EQ(take(), (Events{"next", "late"}));
}

TEST_F(TouchDispatchTest, MultitouchOffIgnoresEveryFingerButZero) {
    auto* d = world().createObject("Controller")->addComponent<TouchHandler>();
    // Finger ids are handed out from 0 and differ from the platform's touch ids: touch 1 becomes
    // finger 0 and touch 2 becomes finger 1.
    d->touchBegan += TouchDispatcher::TouchEventCallback([this](int f, Vec2) { log.push_back("began" + std::to_string(f)); });
    d->touchPressed += TouchDispatcher::TouchEventCallback([this](int f, Vec2) { log.push_back("held" + std::to_string(f)); });
    down(1, {0, 0});
    down(2, {1, 1});
    frames(1);
    EXPECT_EQ(take(), (Events{"began0"}));
    up(1, {0, 0});
    frames(1);
    take();
    move(2, {2, 2});  // the second finger keeps its id 1 after the first is lifted
    // Two frames cover both the moved and the stationary case of the ignored finger.
    frames(2);
    EXPECT_TRUE(take().empty());
    down(3, {0, 0});  // a new touch takes the free id 0
    frames(1);
    EXPECT_EQ(take(), (Events{"began0"}));

    // Touch 2 is still down as finger 1 and touch 3 as finger 0. One moves and the other rests,
    // but pressed is sent in both cases, so each finger logs one "held".
    d->multitouch = true;
    move(2, {3, 2});
    frames(1);
    EXPECT_EQ(take(), (Events{"held1", "held0"}));  // the platform's order: first begun first
}

// Unlike a touch, a mouse press delivers began and the held events in the same frame. Whether the
// held part is moved or stationary depends on comparing the pointer with the stored last position.
TEST_F(TouchDispatchTest, MouseEmulationOnDesktopAndNotOnPhones) {
    auto* d = world().createObject("Controller")->addComponent<TouchHandler>();
    wire(*d);
    const Vec2 p{1, 1};
    input().mouseDown(px(p));
    frames(1);
    // began, then in the same frame moved (the stored position is (0, 0, 0) at first)
    EXPECT_EQ(take(), (Events{"slot.began", "list.began", "list.pressed", "list.moved", "slot.moved", "slot.pressed"}));
    frames(1);
    EXPECT_EQ(take(), (Events{"list.pressed", "list.stationary", "slot.stationary", "slot.pressed"}));
    input().mouseUp(px(p));
    frames(1);
    EXPECT_EQ(take(), (Events{"list.ended", "slot.ended"}));
    // The stored position survives the release, which is what makes the next press at the same
    // point stationary.
    EXPECT_NEAR(d->lastTouchPosition.x, 1, 1e-4);
    input().mouseDown(px(p));  // exactly where the last gesture moved: stationary at once
    frames(1);
    EXPECT_EQ(take(), (Events{"slot.began", "list.began", "list.pressed", "list.stationary", "slot.stationary",
                              "slot.pressed"}));
    input().mouseUp(px(p));
    frames(1);
    // Empties the log so that the phone part starts clean.
    take();

    // From here the platform counts as a phone, where mouse input is ignored and only real touches
    // are delivered.
    InputPlatform::set(world(), InputPlatform::Kind::Phone);
    input().mouseDown(px(p));
    frames(1);
    input().mouseUp(px(p));
    frames(1);
    EXPECT_TRUE(take().empty());
    down(1, p);  // a touch arrives once
    frames(1);
    EXPECT_EQ(take(), (Events{"slot.began", "list.began"}));
}

TEST_F(TouchDispatchTest, MouseTouchUsesFingerTen) {
    auto* d = world().createObject("Controller")->addComponent<TouchHandler>();
    std::vector<int> fingers;
    d->touchBegan += TouchDispatcher::TouchEventCallback([&](int f, Vec2) { fingers.push_back(f); });
    input().mouseDown(px({0, 0}));
    frames(1);
    // Comparing the whole vector also checks that the press is announced exactly once.
    EXPECT_EQ(fingers, std::vector<int>{InputPlatform::kMouseFingerId});
}

TEST_F(TouchDispatchTest, InactiveDispatcherDeliversNothingAndQueuesNothing) {
    TouchHandlerExtended::Init();
    TouchHandlerExtended* d = TouchHandlerExtended::instance.get();
    wire(*d);
    // Both the touch and the mouse press begin and end while the dispatcher is off.
    d->active = false;
    down(1, {0, 0});
    input().mouseDown(px({0, 0}));
    frames(1);
    up(1, {0, 0});
    input().mouseUp(px({0, 0}));
    frames(1);
    EXPECT_TRUE(take().empty());
    d->active = true;
    // This frame brings no new input, so anything logged now could only be a leftover from the
    // inactive time.
    frames(1);
    EXPECT_TRUE(take().empty());
}

TEST_F(TouchDispatchTest, RegistrationCountsAndDestroyEmptiesTheSharedFingers) {
    TouchHandlerExtended::Init();
    TouchHandlerExtended* d = TouchHandlerExtended::instance.get();
    Receiver* r = receiver("r");
    Receiver* other = receiver("o");
    frames(1);  // first run registers
    // The receiver already registered itself in the first frame, so this is a second registration.
    // It stands behind "o", hence the order r, o, r below.
    d->setTouchHandlerInterface(r);
    down(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"r.began0", "o.began0", "r.began0"}));
    // One removal undoes one registration, so r still hears the end of the touch once, ahead of
    // "o".
    d->removeTouchHandlerInterface(r);
    up(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"r.ended0", "o.ended0"}));

    // The list is shared by all receivers. It is filled by hand here to show that destroying one
    // receiver clears it entirely, whichever fingers it names.
    TouchHandlerInterface::fingerIds = {0, 3};
    world().destroy(&other->gameObject());
    frames(1);
    EXPECT_TRUE(TouchHandlerInterface::fingerIds.empty());
}

TEST_F(TouchDispatchTest, AReceiverThatRunsBeforeTheDispatcherRegistersOnceWhenOneIsMade) {
    LogCapture logs;
    Receiver* r = receiver("early");
    frames(1);
    EXPECT_TRUE(r->isWaitingForDispatcher());
    EXPECT_TRUE(logs.contains("no global touch dispatcher"));
    // Init itself registers the waiting receiver, as no frame runs between it and the checks
    // below.
    TouchHandlerExtended::Init();
    TouchHandlerExtended::Init();  // a second Init changes nothing
    EXPECT_TRUE(r->isRegistered());
    // A registration repeated by the second Init would make this 2.
    EXPECT_EQ(TouchHandlerExtended::instance->touchBegan.size(), 1u);
    down(1, {0, 0});
    frames(1);
    EXPECT_EQ(take(), (Events{"early.began0"}));
}

TEST_F(TouchDispatchTest, GlobalDispatchersAreSingleAndSurviveSceneLoads) {
    TouchHandlerExtended::Init();
    TouchHandlerExtended* first = TouchHandlerExtended::instance.get();
    // The Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> second = world().createObject("Another");
    second->addComponent<TouchHandlerExtended>();
    frames(1);
    EXPECT_FALSE(second);  // a later one destroys its object
    EXPECT_EQ(TouchHandlerExtended::instance.get(), first);
    EXPECT_EQ(first->gameObject().name(), "[TouchHandler]");
    EXPECT_TRUE(first->gameObject().scene()->isPersistent());

    // Basic dispatchers of the scene never become the global basic one.
    auto* local = world().createObject("Controller")->addComponent<TouchHandler>();
    // Gives the scene's dispatcher its first run, the moment at which it could have claimed the
    // global place.
    frames(1);
    EXPECT_FALSE(TouchHandler::instance);
    TouchHandler::Init();
    ASSERT_TRUE(TouchHandler::instance);
    EXPECT_NE(TouchHandler::instance.get(), local);
    // The two kinds differ here: a surplus TouchHandlerExtended loses its object, while a scene's
    // own TouchHandler lives on beside the global one.
    EXPECT_TRUE(local->alive());
    EXPECT_TRUE(TouchHandler::instance->gameObject().scene()->isPersistent());
}

}  // namespace
