#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics_service.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {

// Writes every contact callback as "<own object>:<event>:<other object>".
class ContactLog : public Behaviour {
public:
    std::vector<std::string>* out = nullptr;
    void onTriggerEnter(Collider2D& o) override { put("enter", o); }
    void onTriggerStay(Collider2D& o) override { put("stay", o); }
    void onTriggerExit(Collider2D& o) override { put("exit", o); }
    void onCollisionEnter(Collision2D& c) override {
        last = c;
        put("hit", *c.collider);
    }
    void onCollisionExit(Collision2D& c) override { put("unhit", *c.collider); }
    Collision2D last;

private:
    void put(const char* what, Collider2D& o) {
        out->push_back(gameObject().name() + ":" + what + ":" + o.gameObject().name());
    }
};

enum class Body { None, Static, Kinematic, Dynamic };

class PhysicsTest : public testing_support::EngineFixture {
protected:
    PhysicsTest() {
        TypeRegistry::global().add<ContactLog>("ContactLog");  // so that copies keep their log
        Physics2D::setGravity(world(), {0, 0});
    }

    GameObject* box(const std::string& name, Vec2 at, Body body, bool trigger, Vec2 size = {1, 1}) {
        GameObject* g = world().createObject(name);
        g->transform().setPosition({at.x, at.y, 0});
        if (body != Body::None) {
            auto* rb = g->addComponent<Rigidbody2D>();
            rb->setBodyType(body == Body::Static      ? RigidbodyType2D::Static
                            : body == Body::Kinematic ? RigidbodyType2D::Kinematic
                                                      : RigidbodyType2D::Dynamic);
        }
        auto* c = g->addComponent<BoxCollider2D>();
        c->setSize(size);
        c->setIsTrigger(trigger);
        g->addComponent<ContactLog>()->out = &log;
        return g;
    }
    PhysicsService& physics() { return *PhysicsService::of(world()); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) physics().step(0.02f);
    }
    std::vector<std::string> take() {
        auto out = std::move(log);
        log.clear();
        return out;
    }
    std::vector<std::string> log;
};

using Events = std::vector<std::string>;

struct PairCase {
    const char* name;
    Body mover;
    Body still;
};

class TriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The mover carries the trigger; both objects hear about it, the earlier-created first.
TEST_P(TriggerPairs, EnterStayExitReachBothObjects) {
    const PairCase& p = GetParam();
    GameObject* area = box("Area", {0, 0}, p.still, false);
    GameObject* mover = box("Mover", {5, 0}, p.mover, true);
    step();
    EXPECT_TRUE(take().empty());

    mover->transform().setPosition({0.5f, 0, 0});  // a per-frame move, not through the body
    step();
    EXPECT_EQ(take(), (Events{"Area:enter:Mover", "Mover:enter:Area"}));
    step(2);
    EXPECT_EQ(take(), (Events{"Area:stay:Mover", "Mover:stay:Area", "Area:stay:Mover", "Mover:stay:Area"}));

    mover->transform().setPosition({5, 0, 0});
    step();
    EXPECT_EQ(take(), (Events{"Area:exit:Mover", "Mover:exit:Area"}));
    step();
    EXPECT_TRUE(take().empty());
    (void)area;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerPairs,
    ::testing::Values(PairCase{"DynamicStatic", Body::Dynamic, Body::None},
                      PairCase{"KinematicStatic", Body::Kinematic, Body::None},
                      PairCase{"KinematicStaticBody", Body::Kinematic, Body::Static},
                      PairCase{"StaticColliderVsKinematic", Body::None, Body::Kinematic},
                      PairCase{"DynamicDynamic", Body::Dynamic, Body::Dynamic},
                      PairCase{"KinematicKinematic", Body::Kinematic, Body::Kinematic}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TwoShapesWithoutBodiesNeverMeet) {
    box("A", {0, 0}, Body::None, true);
    box("B", {0.2f, 0}, Body::None, false);
    step(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(PhysicsTest, AnObjectInsideTwoTriggersGetsTwoEnters) {
    box("T1", {0, 0}, Body::None, true);
    box("T2", {0.3f, 0}, Body::None, true);
    box("Ball", {0.1f, 0}, Body::Kinematic, false);
    step();
    EXPECT_EQ(take(), (Events{"T1:enter:Ball", "Ball:enter:T1", "T2:enter:Ball", "Ball:enter:T2"}));
}

// The sweep meets the pairs right to left here; they still go out by the colliders' creation,
// exits before stays, solid pairs with the rest.
TEST_F(PhysicsTest, PairsGoOutInCreationOrderWhereverTheyAre) {
    box("P", {4, 0}, Body::None, true);
    box("Q", {2, 0}, Body::None, true);
    box("R", {0, 0}, Body::None, false);
    GameObject* m1 = box("M1", {4.2f, 0}, Body::Kinematic, false);
    box("M2", {2.2f, 0}, Body::Kinematic, false);
    GameObject* m3 = box("M3", {0.2f, 0}, Body::Kinematic, true);
    box("D", {2.4f, 0.5f}, Body::Dynamic, false, {0.5f, 0.5f});
    step();
    EXPECT_EQ(take(), (Events{"P:enter:M1", "M1:enter:P", "Q:enter:M2", "M2:enter:Q", "Q:enter:D", "D:enter:Q",
                              "R:enter:M3", "M3:enter:R", "M2:hit:D", "D:hit:M2"}));
    m1->transform().setPosition({9, 0, 0});
    m3->transform().setPosition({-9, 0, 0});
    step();
    const Events got = take();
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(Events(got.begin(), got.begin() + 6),
              (Events{"P:exit:M1", "M1:exit:P", "R:exit:M3", "M3:exit:R", "Q:stay:M2", "M2:stay:Q"}));
}

// A behaviour that moves its object every frame.
class Walker : public Behaviour {
public:
    Vec3 velocity{0, 0, 0};
    void update() override { transform().setPosition(transform().position() + velocity * world().time().deltaTime()); }
};

TEST_F(PhysicsTest, FollowsPerFrameMovesThroughTheFrameLoop) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* mover = box("Mover", {-3, 0}, Body::Kinematic, false);
    mover->addComponent<Walker>()->velocity = {3, 0, 0};
    frames(45);  // 0.75 s: the two boxes meet after 2/3 s
    auto events = take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "Area:enter:Mover");
    EXPECT_EQ(events[1], "Mover:enter:Area");
    frames(90);  // through and out the other side
    events = take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "Area:exit:Mover");
}

TEST_F(PhysicsTest, FollowsTweens) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* item = box("Item", {-4, 0}, Body::Kinematic, false);
    tween::moveX(item->transform(), 0, 0.5f).setEase(Ease::Linear);
    frames(20);
    EXPECT_TRUE(take().empty());  // at x = -1.33 after 1/3 s: the boxes meet past x = -1
    frames(20);
    auto events = take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "Area:enter:Item");
    tween::scale(item->transform(), 0.f, 0.1f);  // shrinking to nothing leaves
    frames(12);
    events = take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "Area:exit:Item");
}

TEST_F(PhysicsTest, ReparentingCarriesAColliderIntoATrigger) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* carrier = world().createObject("Carrier");
    carrier->transform().setPosition({10, 0, 0});
    GameObject* item = box("Item", {-5, 0}, Body::Kinematic, false);
    step();
    item->transform().setParent(&carrier->transform(), false);  // local (-5, 0) under (10, 0)
    step();
    EXPECT_TRUE(take().empty());
    carrier->transform().setPosition({5, 0, 0});  // moves the child to the origin
    step();
    EXPECT_EQ(take(), (Events{"Area:enter:Item", "Item:enter:Area"}));
}

TEST_F(PhysicsTest, ScaleZeroSwitchesTheShapeOffUntilItGrows) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* item = box("Item", {0, 0}, Body::Kinematic, false);
    item->transform().setLocalScale({0, 0, 1});
    step(2);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(item->getComponent<Collider2D>()->isOn());
    item->transform().setLocalScale({0.5f, 0.5f, 1});
    step();
    EXPECT_EQ(take(), (Events{"Area:enter:Item", "Item:enter:Area"}));
    item->transform().setLocalScale({0, 0, 1});
    step();
    EXPECT_EQ(take(), (Events{"Area:exit:Item", "Item:exit:Area"}));
}

TEST_F(PhysicsTest, SwitchingOffInsideEndsThePairWithExits) {
    struct Case {
        const char* how;
        Events expected;
    };
    const Case cases[] = {
        {"disable collider", {"Area:exit:Item", "Item:exit:Area"}},
        {"deactivate object", {"Area:exit:Item"}},  // an inactive object hears nothing
        {"not simulated", {"Area:exit:Item", "Item:exit:Area"}},
        {"destroy", {"Area:exit:Item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject* area = box("Area", {0, 0}, Body::None, true);
        GameObject* item = box("Item", {0, 0}, Body::Kinematic, false);
        step();
        take();
        const std::string how = c.how;
        if (how == "disable collider") item->getComponent<Collider2D>()->setEnabled(false);
        if (how == "deactivate object") item->setActive(false);
        if (how == "not simulated") item->getComponent<Rigidbody2D>()->setSimulated(false);
        if (how == "destroy") {
            world().destroy(item);
            frames(1);  // removed at the end of the frame
        }
        EXPECT_EQ(take(), c.expected);
        step(2);
        EXPECT_TRUE(take().empty());
        EXPECT_EQ(physics().pairCount(), 0u);
        world().destroy(area);
        if (how != "destroy") world().destroy(item);
        frames(1);
        take();
    }
}

TEST_F(PhysicsTest, SwitchedBackOnInsideEntersAgain) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* item = box("Item", {0, 0}, Body::Kinematic, false);
    step();
    take();
    item->setActive(false);
    item->setActive(true);  // a pooled object handed out again at once
    step();
    EXPECT_EQ(take(), (Events{"Area:exit:Item", "Area:enter:Item", "Item:enter:Area"}));
}

// The shapes on bodies are swept from a list kept across steps: it must follow shapes that are
// rebuilt, bodies that come or go and bodies switched off and on while others stand still.
TEST_F(PhysicsTest, TriggerSweepFollowsShapesOnBodiesChangingBetweenSteps) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* item = box("Item", {3, 0}, Body::Kinematic, false);
    step(3);
    EXPECT_TRUE(take().empty());
    item->getComponent<BoxCollider2D>()->setSize({6, 1});  // now reaches the area
    step();
    EXPECT_EQ(take(), (Events{"Area:enter:Item", "Item:enter:Area"}));
    item->getComponent<BoxCollider2D>()->setSize({1, 1});
    step();
    EXPECT_EQ(take(), (Events{"Area:exit:Item", "Item:exit:Area"}));

    GameObject* probe = box("Probe", {3, 0}, Body::Kinematic, true);
    step();
    EXPECT_EQ(take(), (Events{"Item:enter:Probe", "Probe:enter:Item"}));
    item->getComponent<Rigidbody2D>()->setEnabled(false);
    step();
    EXPECT_EQ(take(), (Events{"Item:exit:Probe", "Probe:exit:Item"}));
    item->getComponent<Rigidbody2D>()->setEnabled(true);
    step();
    EXPECT_EQ(take(), (Events{"Item:enter:Probe", "Probe:enter:Item"}));
    probe->setActive(false);  // an inactive object hears nothing
    EXPECT_EQ(take(), (Events{"Item:exit:Probe"}));
    step(2);
    EXPECT_TRUE(take().empty());
}

// Deactivates whatever enters it, from inside the callback.
class Swallow : public Behaviour {
public:
    void onTriggerEnter(Collider2D& o) override { o.gameObject().setActive(false); }
};

TEST_F(PhysicsTest, ObjectsSwitchedOffInsideACallbackLeaveAfterTheRunningCallbacks) {
    GameObject* area = box("Area", {0, 0}, Body::None, true);
    area->addComponent<Swallow>();
    box("A", {0, 0}, Body::Kinematic, false);
    box("B", {0.2f, 0}, Body::Kinematic, false);
    step();
    // Each is switched off by the area's own enter callback, so it hears nothing itself (it is
    // inactive); the exits follow the step's other callbacks.
    EXPECT_EQ(take(), (Events{"Area:enter:A", "Area:enter:B", "Area:exit:A", "Area:exit:B"}));
    step();
    EXPECT_TRUE(take().empty());
}

// Deactivates a given object when something enters its trigger.
class SwitchOffOnEnter : public Behaviour {
public:
    GameObject* target = nullptr;
    void onTriggerEnter(Collider2D&) override {
        if (target) target->setActive(false);
    }
};

TEST_F(PhysicsTest, ACollidersStaysStopTheStepItIsSwitchedOffWhileOtherPairsStay) {
    GameObject* area = box("Area", {0, 0}, Body::None, true);
    GameObject* old = box("Old", {0, 0}, Body::Kinematic, false);
    box("Pool", {10, 0}, Body::None, true);
    box("Swimmer", {10, 0}, Body::Kinematic, false);
    GameObject* late = box("Late", {5, 0}, Body::Kinematic, false);
    auto* switcher = area->addComponent<SwitchOffOnEnter>();
    step();
    take();
    switcher->target = old;
    late->transform().setPosition({0.2f, 0, 0});
    step();
    // Old is switched off by the enter: its pair with the area neither stays nor is left
    // before the step's other callbacks; the pool's pair stays as ever.
    EXPECT_EQ(take(), (Events{"Area:enter:Late", "Late:enter:Area", "Pool:stay:Swimmer", "Swimmer:stay:Pool",
                              "Area:exit:Old"}));
    step();
    EXPECT_EQ(take(), (Events{"Area:stay:Late", "Late:stay:Area", "Pool:stay:Swimmer", "Swimmer:stay:Pool"}));
}

TEST_F(PhysicsTest, DepthPairsTouchOnlyWhereTheirZRangesMeet) {
    GameObject* duck = box("Duck", {0, 0}, Body::None, true);
    GameObject* tomato = box("Tomato", {0, 0}, Body::Kinematic, false);
    duck->getComponent<Collider2D>()->setDepth(1);
    tomato->getComponent<Collider2D>()->setDepth(1);
    duck->transform().setPosition({0, 0, 5});
    tomato->transform().setPosition({0, 0, 2});  // x-y overlap, z 1.5..2.5 against 4.5..5.5
    step(2);
    EXPECT_TRUE(take().empty());
    tomato->transform().setPosition({0, 0, 4.2f});
    step();
    EXPECT_EQ(take(), (Events{"Duck:enter:Tomato", "Tomato:enter:Duck"}));
    tomato->getComponent<Collider2D>()->setDepth(0);  // a flat shape meets every z
    tomato->transform().setPosition({0, 0, -40});
    step();
    EXPECT_EQ(take(), (Events{"Duck:stay:Tomato", "Tomato:stay:Duck"}));
}

TEST_F(PhysicsTest, DynamicBodyFallsLandsAndReportsTheCollision) {
    Physics2D::setGravity(world(), {0, -9.81f});
    box("Ground", {0, 0}, Body::None, false, {10, 1});
    GameObject* ball = world().createObject("Ball");
    ball->transform().setPosition({0, 3, 7});
    ball->addComponent<Rigidbody2D>();
    ball->addComponent<CircleCollider2D>()->setRadius(0.5f);
    auto* ballLog = ball->addComponent<ContactLog>();
    ballLog->out = &log;
    step(60);
    const Vec3 p = ball->transform().position();
    EXPECT_NEAR(p.y, 1.0f, 0.05f);  // resting on the ground's top at 0.5
    EXPECT_EQ(p.z, 7);              // the body never touches z
    auto events = take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "Ground:hit:Ball");
    EXPECT_EQ(events[1], "Ball:hit:Ground");
    ASSERT_FALSE(ballLog->last.contacts.empty());
    EXPECT_NEAR(ballLog->last.contacts[0].normal.y, 1, 1e-3);  // from the ground towards the ball
    EXPECT_LT(ballLog->last.relativeVelocity.y, -5);        // it was falling at about 7 units/s
    EXPECT_EQ(ballLog->last.gameObject()->name(), "Ground");

    ball->transform().setPosition({0, 5, 7});  // lifted by game code
    step();
    EXPECT_EQ(take(), (Events{"Ground:unhit:Ball", "Ball:unhit:Ground"}));
}

// Solid pairs: a shape of several pieces enters once with the points of every piece, in the
// same order whatever else touches or parts that step, and a pair resting together leaves when
// their depths stop meeting and comes back when they meet again.
TEST_F(PhysicsTest, SolidPairsOfSeveralPiecesAndOfDepthsThatPart) {
    Physics2D::setGravity(world(), {0, -9.81f});
    GameObject* ground = box("Ground", {0, 0}, Body::None, false, {10, 1});
    ground->getComponent<Collider2D>()->setDepth(1);
    GameObject* ball = world().createObject("Ball");
    ball->transform().setPosition({3, 1, 0});
    ball->addComponent<Rigidbody2D>();
    ball->addComponent<CircleCollider2D>()->setRadius(0.5f);
    ball->getComponent<Collider2D>()->setDepth(1);
    ball->addComponent<ContactLog>()->out = &log;
    step(30);
    EXPECT_EQ(take(), (Events{"Ground:hit:Ball", "Ball:hit:Ground"}));

    // The L lands in the step the ball is lifted off: one pair parts while two contacts begin.
    ball->transform().setPosition({3, 5, 0});
    GameObject* l = world().createObject("L");
    l->transform().setPosition({-3, 0.49f, 0});
    l->addComponent<Rigidbody2D>()->setFreezeRotation(true);
    l->addComponent<PolygonCollider2D>()->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    auto* lLog = l->addComponent<ContactLog>();
    lLog->out = &log;
    step();
    EXPECT_EQ(take(), (Events{"Ground:unhit:Ball", "Ball:unhit:Ground", "Ground:hit:L", "L:hit:Ground"}));
    std::vector<float> xs;
    for (const ContactPoint2D& p : lLog->last.contacts) {
        xs.push_back(std::round(p.point.x * 100) / 100);
        EXPECT_NEAR(p.normal.y, 1, 1e-3);
    }
    EXPECT_EQ(xs, (std::vector<float>{-3, -3, -3, -1}));  // the newer piece's contact first, as ever

    ball->transform().setPosition({3, 1, 0});
    step(10);
    EXPECT_EQ(take(), (Events{"Ground:hit:Ball", "Ball:hit:Ground"}));
    ball->transform().setPosition({3, 1, 5});  // still on the ground in x and y, not in z
    step();
    EXPECT_EQ(take(), (Events{"Ground:unhit:Ball", "Ball:unhit:Ground"}));
    ball->transform().setPosition({3, 1, 0});
    step();
    EXPECT_EQ(take(), (Events{"Ground:hit:Ball", "Ball:hit:Ground"}));
    ball->transform().setPosition({3, 1, 5});
    step(30);
    take();
    EXPECT_LT(ball->transform().position().y, 0);  // nothing held it up
}

TEST_F(PhysicsTest, BodyControls) {
    Physics2D::setGravity(world(), {0, -9.81f});
    GameObject* g = box("Body", {0, 0}, Body::Dynamic, false);
    auto* rb = g->getComponent<Rigidbody2D>();

    rb->setFreezeRotation(true);
    rb->setAngularVelocity(90);
    step(10);
    EXPECT_EQ(rb->rotation(), 0);
    EXPECT_LT(g->transform().position().y, 0);

    rb->setConstraints(RigidbodyConstraints2D::None);
    rb->setGravityScale(0);
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(90);
    step(50);  // one second
    EXPECT_NEAR(rb->rotation(), 90, 5);  // angular drag takes a little
    EXPECT_NEAR(g->transform().eulerAngles().z, rb->rotation(), 0.01);

    rb->setBodyType(RigidbodyType2D::Kinematic);
    rb->movePosition({3, 4});
    step();
    EXPECT_EQ(rb->position(), Vec2(3, 4));
    EXPECT_EQ(g->transform().position().x, 3);
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));  // the move lends no velocity

    rb->setBodyType(RigidbodyType2D::Dynamic);
    rb->setGravityScale(1);
    rb->sleep();
    EXPECT_TRUE(rb->isSleeping());
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
    rb->wakeUp();
    step();
    EXPECT_LT(rb->velocity().y, 0);
}

TEST_F(PhysicsTest, AMoveIsKeptForTheNextStepOnlyWhileItsBodyIsThere) {
    GameObject* g = box("Mover", {0, 0}, Body::Kinematic, false);
    auto* rb = g->getComponent<Rigidbody2D>();
    step();
    rb->movePosition({2, 0});
    rb->setSimulated(false);  // a body off for the step drops its move
    step();
    rb->setSimulated(true);
    step();
    EXPECT_EQ(rb->position(), Vec2(0, 0));
    rb->movePosition({2, 0});
    rb->movePosition({3, 0});  // the last move of a step wins, and it is made once
    step();
    EXPECT_EQ(rb->position(), Vec2(3, 0));
    step();
    EXPECT_EQ(rb->position(), Vec2(3, 0));
    // Freed with a move still queued: the next step must not reach the body.
    rb->movePosition({4, 0});
    world().clear();
    GameObject* other = box("Other", {0, 0}, Body::Kinematic, false);
    step();
    EXPECT_EQ(other->getComponent<Rigidbody2D>()->position(), Vec2(0, 0));
}

TEST_F(PhysicsTest, PointQuerySkipsLayerTwoAndPicksWhatIsDrawnOnTop) {
    GameObject* low = box("Low", {0, 0}, Body::None, true);
    GameObject* high = box("High", {0, 0}, Body::None, false);
    auto* lowSprite = low->addComponent<SpriteRenderer>();
    auto* highSprite = high->addComponent<SpriteRenderer>();
    lowSprite->setSortingOrder(5);
    highSprite->setSortingOrder(1);
    auto at = [&] {
        Collider2D* c = Physics2D::overlapPoint(world(), {0.1f, 0.1f});
        return c ? c->gameObject().name() : std::string("none");
    };
    EXPECT_EQ(at(), "Low");  // higher order in layer wins, trigger or not
    highSprite->setSortingLayerName("Pet");
    EXPECT_EQ(at(), "High");  // a later sorting layer beats any order
    high->setLayer(Physics2D::kIgnoreRaycastLayer);
    EXPECT_EQ(at(), "Low");
    high->setLayer(0);
    highSprite->setSortingLayerName("Default");
    highSprite->setSortingOrder(5);
    low->transform().setPosition({0, 0, -1});
    EXPECT_EQ(at(), "Low");  // same sorting: the nearer z
    low->transform().setPosition({0, 0, 0});
    EXPECT_EQ(at(), "High");  // all the same: the later created
    EXPECT_EQ(Physics2D::overlapPoint(world(), {3, 3}), nullptr);

    // A child without a renderer sorts with its nearest ancestor that has one.
    GameObject* child = world().createObject("Child", &low->transform());
    child->addComponent<CircleCollider2D>()->setRadius(0.2f);
    lowSprite->setSortingLayerName("FrontUI");
    EXPECT_EQ(at(), "Child");
    EXPECT_TRUE(Physics2D::raycastPoint(world(), {0.1f, 0.1f}));
    EXPECT_FALSE(Physics2D::raycastPoint(world(), {0.9f, 3}));
}

// Syncs look only at what moved or changed: a new size with no move, and a collider carried
// out of its body's tree, must still reach the physics world.
TEST_F(PhysicsTest, QueriesFollowShapeChangesAndCollidersLeavingTheirBody) {
    auto at = [&](Vec2 p) {
        Collider2D* c = Physics2D::overlapPoint(world(), p);
        return c ? c->gameObject().name() : std::string("none");
    };
    GameObject* a = box("A", {0, 0}, Body::None, false);
    EXPECT_EQ(at({0.9f, 0}), "none");
    a->getComponent<BoxCollider2D>()->setSize({2, 2});
    EXPECT_EQ(at({0.9f, 0}), "A");

    GameObject* carrier = box("Carrier", {10, 0}, Body::Kinematic, false, {0.2f, 0.2f});
    GameObject* part = world().createObject("Part", &carrier->transform());
    part->transform().setLocalPosition({0, 2, 0});
    part->addComponent<CircleCollider2D>()->setRadius(0.5f);
    EXPECT_EQ(at({10, 2}), "Part");
    part->transform().setParent(nullptr);  // stays at (10, 2), on its own now
    carrier->transform().setPosition({20, 0, 0});
    step();
    EXPECT_EQ(at({10, 2}), "Part");
    EXPECT_EQ(at({20, 2}), "none");
}

TEST_F(PhysicsTest, CircleQueryListsInCreationOrder) {
    box("C", {2, 0}, Body::None, true);
    box("A", {-2, 0}, Body::None, false);
    box("Far", {20, 0}, Body::None, false);
    GameObject* b = box("B", {0, 0}, Body::Dynamic, false);
    b->getComponent<Rigidbody2D>()->setGravityScale(0);
    box("Ignored", {0, 1}, Body::None, false)->setLayer(Physics2D::kIgnoreRaycastLayer);
    std::vector<std::string> names;
    for (Collider2D* c : Physics2D::overlapCircleAll(world(), {0, 0}, 2)) names.push_back(c->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(PhysicsTest, PolygonsConcaveAndShrunk) {
    GameObject* g = world().createObject("L");
    auto* poly = g->addComponent<PolygonCollider2D>();
    // An L shape: the notch at the upper right is empty.
    poly->setPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_TRUE(poly->overlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(poly->overlapPoint({1.5f, 0.5f}));
    EXPECT_FALSE(poly->overlapPoint({1.5f, 1.5f}));
    g->transform().setLocalScale({-1, 1, 1});  // mirrored
    EXPECT_TRUE(poly->overlapPoint({-1.5f, 0.5f}));
    g->transform().setLocalScale({1e-4f, 1, 1});  // thinner than the physics can hold
    EXPECT_FALSE(poly->isOn());
    poly->setPoints({{0, 0}, {1, 0}, {2, 0}});  // no area at all
    g->transform().setLocalScale({1, 1, 1});
    EXPECT_FALSE(poly->isOn());
}

TEST_F(PhysicsTest, CopiesStartWithoutWorldStateAndSceneTeardownSendsNoExits) {
    box("Area", {0, 0}, Body::None, true);
    GameObject* item = box("Item", {0, 0}, Body::Kinematic, false);
    GameObject* copy = world().instantiate(*item);
    copy->setName("Copy");
    step();
    EXPECT_EQ(take().size(), 4u);
    EXPECT_EQ(physics().pairCount(), 2u);
    world().clear();
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics().pairCount(), 0u);
}

}  // namespace

namespace {

// Frees every object at once (as a scene switch does) from inside a stay, once armed.
class ClearOnStay : public Behaviour {
public:
    bool armed = false;
    void onTriggerStay(Collider2D&) override {
        if (!armed) return;
        armed = false;
        world().clear();
    }
};

// The callbacks still queued, and the components after the one that freed everything, hear
// nothing and touch nothing freed; the next step starts clean.
TEST_F(PhysicsTest, FreeingEverythingInsideACallbackEndsTheDispatchSafely) {
    for (const bool clearerOnFirst : {true, false}) {
        SCOPED_TRACE(clearerOnFirst ? "first object frees" : "second object frees");
        GameObject* area = world().createObject("Area");
        auto* ac = area->addComponent<BoxCollider2D>();
        ac->setIsTrigger(true);
        GameObject* item = world().createObject("Item");
        item->addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
        item->addComponent<BoxCollider2D>();
        auto* clearer = (clearerOnFirst ? area : item)->addComponent<ClearOnStay>();
        area->addComponent<ContactLog>()->out = &log;
        item->addComponent<ContactLog>()->out = &log;
        constexpr int kPools = 6;  // stays queued behind the one that frees everything
        for (int k = 0; k < kPools; ++k) {
            box("Pool", {10.f + 3.f * static_cast<float>(k), 0}, Body::None, true);
            box("Swimmer", {10.f + 3.f * static_cast<float>(k), 0}, Body::Kinematic, false);
        }
        step();
        EXPECT_EQ(take().size(), 2u + 2u * kPools);
        clearer->armed = true;
        step();
        EXPECT_EQ(take(), clearerOnFirst ? Events{} : Events{"Area:stay:Item"});
        EXPECT_EQ(physics().pairCount(), 0u);
        box("Again", {0, 0}, Body::None, true);
        box("Other", {0, 0}, Body::Kinematic, false);
        step();
        EXPECT_EQ(take(), (Events{"Again:enter:Other", "Other:enter:Again"}));
        world().clear();
    }
}

}  // namespace
