// Weak references, copies, finding, transforms, event lists, delayed calls and sequences on objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {
// Holds one reference of each kind that a copy must sort out: into the copied tree, out of it, to
// the component itself, and a mix of them in a list.
class Holder : public Behaviour {
public:
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    Ref<Holder> self;
    std::vector<Ref<Transform>> list;
    int value = 0;
};

class Ticker : public Behaviour {
public:
    int gameTicks = 0, realTicks = 0, invokes = 0, startedSteps = 0;
    // Never finishes by itself, so it also shows whether something outside has stopped it:
    // gameTicks stands still from then on.
    Sequence game() {
        for (;;) {
            co_await wait(0.1f);
            ++gameTicks;
        }
    }
    // The same loop on real time, which goes on counting while the time scale is 0.
    Sequence real() {
        for (;;) {
            co_await waitRealtime(0.1f);
            ++realTicks;
        }
    }
    Sequence firstWait() {
        ++startedSteps;  // runs inside startSequence
        co_await nextFrame();
        ++startedSteps;
    }
};

class ObjectsTest : public testing_support::EngineFixture {
protected:
    ObjectsTest() {
        auto& r = TypeRegistry::global();
        // Only value and inside are registered, yet the copy test expects outside, self and list
        // to be carried over too, so copying does not depend on these fields.
        r.add<Holder>("Holder").field("value", &Holder::value).field("inside", &Holder::inside);
        r.add<Ticker>("Ticker");
    }
};
}  // namespace

TEST_F(ObjectsTest, RefReadsEmptyOnceTargetIsDestroyed) {
    GameObject* g = world().createObject("g");
    auto* h = g->addComponent<Holder>();
    Ref<GameObject> rg(g);
    Ref<Holder> rh(h);
    world().destroy(g);
    EXPECT_TRUE(rg);  // still there until the end of the frame
    frames(1);
    EXPECT_FALSE(rg);
    // The component goes with its object, so a reference to either one reads empty.
    EXPECT_FALSE(rh);
    EXPECT_EQ(rh.get(), nullptr);
}

TEST_F(ObjectsTest, CopyOfLiveObjectRemapsInsideReferencesAndKeepsOutsideOnes) {
    GameObject* outside = world().createObject("outside");
    GameObject* root = world().createObject("root");
    GameObject* child = world().createObject("child", &root->transform());
    auto* h = root->addComponent<Holder>();
    h->inside = child;
    h->outside = outside;
    h->self = h;
    h->list = {Ref<Transform>(&child->transform()), Ref<Transform>(&outside->transform())};
    h->value = 42;  // run-time state is copied
    root->transform().setLocalPosition({1, 2, 3});
    child->setActive(false);

    GameObject* copy = world().instantiate(*root);
    auto* hc = copy->getComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1);
    // The counterpart of child in the new tree. References into the original tree must now lead
    // here, or the copy would act on the original's parts.
    GameObject* copyChild = &copy->transform().child(0)->gameObject();
    EXPECT_EQ(hc->inside.get(), copyChild);
    EXPECT_EQ(hc->outside.get(), outside);
    // A component's reference to itself counts as an inside one and follows the copy.
    EXPECT_EQ(hc->self.get(), hc);
    EXPECT_EQ(hc->list[0].get(), &copyChild->transform());
    EXPECT_EQ(hc->list[1].get(), &outside->transform());
    EXPECT_EQ(hc->value, 42);
    // The child's own inactive flag is copied, and an inactive child is still copied with its
    // parent.
    EXPECT_FALSE(copyChild->activeSelf());
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(h->inside.get(), child);  // the original is untouched
}

TEST_F(ObjectsTest, FindsOnlyActiveObjectsInSceneOrder) {
    GameObject* a = world().createObject("A");
    GameObject* b = world().createObject("B", &a->transform());
    b->setTag("Item");
    GameObject* b2 = world().createObject("B");
    b2->setTag("Item");
    EXPECT_EQ(world().find("B"), b);  // depth first: A's child before the later root
    EXPECT_EQ(world().find("A/B"), b);
    EXPECT_EQ(world().findWithTag("Item"), b);
    a->setActive(false);
    // b itself was not switched off, but its parent was, and that is enough to hide it from
    // searches by name and by tag.
    EXPECT_EQ(world().find("B"), b2);
    EXPECT_EQ(world().findAllWithTag("Item").size(), 1u);
    EXPECT_EQ(world().find("/B"), b2);
}

TEST_F(ObjectsTest, SetParentKeepsWorldPoseOrLocalPose) {
    GameObject* p = world().createObject("p");
    p->transform().setLocalPosition({10, 0, 0});
    p->transform().setLocalEulerAngles({0, 0, 90});
    p->transform().setLocalScale({2, 2, 1});
    GameObject* c = world().createObject("c");
    c->transform().setLocalPosition({1, 0, 0});
    // With true the world position is kept and the local one recomputed, so c stays at (1, 0) in
    // spite of the parent's offset, turn and scale.
    c->transform().setParent(&p->transform(), true);
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 0, 1e-4);
    GameObject* d = world().createObject("d");
    d->transform().setLocalPosition({1, 0, 0});
    d->transform().setParent(&p->transform(), false);
    w = d->transform().position();
    // Scaling gives (2, 0), the turn (0, 2), and the parent's position adds 10 to x: (10, 2).
    EXPECT_NEAR(w.x, 10, 1e-4);  // (1,0) scaled by 2 and turned by 90 degrees
    EXPECT_NEAR(w.y, 2, 1e-4);
    // c was parented first and holds index 0, so d comes in at 1 until it is moved to the front.
    EXPECT_EQ(d->transform().siblingIndex(), 1);
    d->transform().setAsFirstSibling();
    EXPECT_EQ(p->transform().child(0), &d->transform());
    EXPECT_EQ(p->transform().find("c"), &c->transform());
}

// A root's moves skip its object until it has relatives: children made under it or parented
// to it later must still follow it.
TEST_F(ObjectsTest, MovingARootMovesChildrenItGainsLater) {
    GameObject* p = world().createObject("p");
    p->transform().setPosition({1, 0, 0});
    GameObject* made = world().createObject("made", &p->transform());
    GameObject* q = world().createObject("q");
    q->transform().setPosition({1, 0, 0});
    GameObject* moved = world().createObject("moved");
    // With false the local position stays at zero, so the object lands on q, at x = 1.
    moved->transform().setParent(&q->transform(), false);
    // These reads matter: the parents' later moves must make the cached matrices stale, and
    // without a cached value a missing update would go unnoticed.
    EXPECT_FLOAT_EQ(made->transform().position().x, 1.f);  // world matrices cached now
    EXPECT_FLOAT_EQ(moved->transform().position().x, 1.f);
    p->transform().setPosition({4, 0, 0});
    q->transform().setPosition({4, 0, 0});
    EXPECT_FLOAT_EQ(made->transform().position().x, 4.f);
    EXPECT_FLOAT_EQ(moved->transform().position().x, 4.f);
    made->transform().setPosition({6, 2, 0});  // a child's world position goes through its parent
    // World x 6 less the parent's 4 leaves a local x of 2.
    EXPECT_FLOAT_EQ(made->transform().localPosition().x, 2.f);
    EXPECT_FLOAT_EQ(made->transform().position().y, 2.f);
}

TEST_F(ObjectsTest, EulerAnglesRoundTripThroughQuaternions) {
    for (Vec3 e : {Vec3(0, 0, 45), Vec3(30, 0, 0), Vec3(0, 180, 0), Vec3(10, 20, 30), Vec3(0, 90, 0)}) {
        const Vec3 back = quatToEuler(eulerToQuat(e));
        const Quat a = eulerToQuat(e), b = eulerToQuat(back);
        // The rotations are compared, not the angles, since different angles can describe the same
        // turn. q and -q are also the same rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, 1e-4) << e.x << "," << e.y << "," << e.z;
    }
}

TEST_F(ObjectsTest, EventListOrderRemovalAndSnapshot) {
    EventList<int> list;
    std::vector<std::string> log;
    Callback<int> a([&](int) { log.push_back("a"); });
    Callback<int> b([&](int) { log.push_back("b"); });
    list.add(a);
    list.add(b);
    list.add(a);
    list.remove(a);  // the most recent a
    list.invoke(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    // A handler that removes itself and adds another during a dispatch: the snapshot runs as it was.
    Callback<int> c;
    // c is declared first and assigned here so that the handler can refer to itself when it asks
    // to be removed.
    c = Callback<int>([&](int) {
        log.push_back("c");
        list.remove(c);
        list.add(b);
    });
    list.add(c);
    list.invoke(0);
    // The b added during the dispatch does not run in it, or the log would end in a second b.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ObjectsTest, CallbackBoundToDestroyedBehaviourDoesNothing) {
    GameObject* g = world().createObject("g");
    auto* t = g->addComponent<Ticker>();
    struct Counter {
        int n = 0;
    };
    EventList<> list;
    // t is passed as the owner besides being captured. The owner is how the call is dropped once t
    // is destroyed; the captured pointer alone could not tell.
    list.add(Callback<>(t, [t] { ++t->gameTicks; }, 1));
    list.invoke();
    EXPECT_EQ(t->gameTicks, 1);
    world().destroy(g);
    frames(1);
    list.invoke();  // would touch freed memory if it ran
    SUCCEED();
}

TEST_F(ObjectsTest, SequenceRunsToFirstWaitInsideStart) {
    auto* t = world().createObject("g")->addComponent<Ticker>();
    // Control comes back at the first co_await, so the first step is visible before any frame has
    // run.
    t->startSequence(t->firstWait());
    EXPECT_EQ(t->startedSteps, 1);
    frames(1);
    EXPECT_EQ(t->startedSteps, 2);
}

TEST_F(ObjectsTest, TimeScaleZeroFreezesGameWaitsAndInvokesButNotRealTime) {
    GameObject* g = world().createObject("g");
    auto* t = g->addComponent<Ticker>();
    t->startSequence(t->game());
    t->startSequence(t->real());
    t->invokeRepeating("tick", 0.1f, 0.1f, [t] { ++t->invokes; });
    // 31 frames at 60 fps are about 0.517 s, room for five waits of 0.1 s. The odd frame keeps the
    // fifth from resting on rounding at exactly 0.5 s.
    frames(31);  // a little over half a second
    EXPECT_EQ(t->gameTicks, 5);
    EXPECT_EQ(t->realTicks, 5);
    EXPECT_EQ(t->invokes, 5);
    world().time().setTimeScale(0);
    frames(60);
    EXPECT_EQ(t->gameTicks, 5);
    EXPECT_EQ(t->invokes, 5);
    // One more second of real time adds ten ticks to the five.
    EXPECT_EQ(t->realTicks, 15);
    world().time().setTimeScale(1);
    // The repeating call was frozen, not dropped, so it is still pending until cancelled.
    EXPECT_TRUE(t->isInvoking("tick"));
    t->cancelInvoke("tick");
    EXPECT_FALSE(t->isInvoking("tick"));
}

TEST_F(ObjectsTest, DeactivationStopsSequencesAndDelayedCallsButDisablingDoesNot) {
    GameObject* g = world().createObject("g");
    auto* t = g->addComponent<Ticker>();
    t->startSequence(t->game());
    t->invoke("later", 0.5f, [t] { ++t->invokes; });
    t->setEnabled(false);  // the component only
    // 0.15 s: past the first wait of 0.1 s, but short of the call due at 0.5 s.
    frames(9);
    EXPECT_EQ(t->gameTicks, 1);
    t->setEnabled(true);
    g->setActive(false);
    EXPECT_FALSE(t->isInvoking("later"));
    g->setActive(true);
    // A full second, long enough for more ticks and the delayed call if reactivation had brought
    // either of them back.
    frames(60);
    EXPECT_EQ(t->gameTicks, 1);
    EXPECT_EQ(t->invokes, 0);
}

TEST_F(ObjectsTest, RandomRangesFollowTheirEnds) {
    Random r(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the upper end is excluded
        sawLow |= v == 0;
        const float f = r.range(1.f, 2.f);
        ASSERT_GE(f, 1.f);
        ASSERT_LE(f, 2.f);
    }
    EXPECT_TRUE(sawLow);
    // Equal ends return that value, although the upper end is otherwise excluded.
    EXPECT_EQ(r.range(5, 5), 5);
    Random a(3), b(3);
    EXPECT_EQ(a.next(), b.next());
}

TEST_F(ObjectsTest, FrameTimeIsCappedAndFixedStepsAreBounded) {
    // Not registered, unlike Holder and Ticker: addComponent takes the type directly.
    struct Fixed : Behaviour {
        int n = 0;
        void fixedUpdate() override { ++n; }
    };
    auto* f = world().createObject("f")->addComponent<Fixed>();
    frames(1);
    f->n = 0;
    engine_.frame(5.f);  // a long stall
    // At 50 steps a second the stall would ask for 250 steps; the cap keeps one slow frame from
    // causing another.
    EXPECT_LE(f->n, Time::kMaxFixedStepsPerFrame);
    EXPECT_LE(world().time().deltaTime(), Time::kMaximumDeltaTime + 1e-6f);
    f->n = 0;
    frames(60);  // one second at 60 fps: 50 fixed steps
    // One step either way is allowed, since a step can fall just inside or just outside the
    // second.
    EXPECT_NEAR(f->n, 50, 1);
}
