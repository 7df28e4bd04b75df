// Dragging world objects with a finger, with and without a physics body.
#include <gtest/gtest.h>

#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/interaction/drag_game_object.hpp"
#include "interaction_fixture.hpp"

using namespace engine;
using interaction_test::InteractionFixture;

namespace {

class DragTest : public InteractionFixture {
protected:
    DragTest() {
        TouchHandlerExtended::Init();
        Physics2D::setGravity(world(), {0, 0});
    }
    DragGameObject* draggable(DragGameObject::DragType type, bool body, Vec3 at = {0, 0, 3}) {
        GameObject* g = solid("Item", {at.x, at.y});
        g->transform().setPosition(at);
        if (body) g->addComponent<Rigidbody2D>();
        auto* d = g->addComponent<DragGameObject>();
        d->dragType = type;
        frames(1);  // first run: registration and body lookup
        return d;
    }
    Vec3 at(const DragGameObject* d) { return d->transform().position(); }
};

TEST_F(DragTest, PivotAndDeltaWithoutABody) {
    struct Case {
        DragGameObject::DragType type;
        Vec2 expected;
    };
    for (const Case& c : {Case{DragGameObject::DragType::Pivot, {2, 1}}, Case{DragGameObject::DragType::Delta, {1.7f, 0.8f}}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        DragGameObject* d = draggable(c.type, false);
        down(1, {0.3f, 0.2f});
        frames(1);
        EXPECT_TRUE(d->isTouch());
        move(1, {2, 1});
        frames(1);
        EXPECT_NEAR(at(d).x, c.expected.x, 1e-3);
        EXPECT_NEAR(at(d).y, c.expected.y, 1e-3);
        EXPECT_EQ(at(d).z, 3);  // z never changes during a drag
        up(1, {3, 1});
        frames(1);
        EXPECT_FALSE(d->isTouch());
        EXPECT_NEAR(at(d).x, c.expected.x + 1, 1e-3);  // the release places it once more
        world().destroy(&d->gameObject());
        frames(1);
    }
}

TEST_F(DragTest, OnlyItsOwnColliderAndOneFingerStartADrag) {
    DragGameObject* d = draggable(DragGameObject::DragType::Pivot, false);
    GameObject* cover = solid("Cover", {0.4f, 0}, {0.4f, 0.4f});
    cover->transform().setPosition({0.4f, 0, -1});  // nearer: the point query yields the cover
    down(1, {0.4f, 0});
    frames(1);
    EXPECT_FALSE(d->isTouch());
    up(1, {0.4f, 0});
    frames(1);

    down(1, {-0.3f, 0});
    frames(1);
    ASSERT_TRUE(d->isTouch());
    down(2, {-0.2f, 0.1f});  // a second finger cannot take over
    frames(1);
    move(2, {4, 4});
    frames(1);
    EXPECT_NEAR(at(d).x, -0.3f, 1e-3);
}

TEST_F(DragTest, WithABodyTheDragGoesThroughPhysicsAndRestoresTheBody) {
    DragGameObject* d = draggable(DragGameObject::DragType::Pivot, true);
    auto* rb = d->gameObject().getComponent<Rigidbody2D>();
    rb->setConstraints(RigidbodyConstraints2D::FreezePositionX);  // as the scene data might
    rb->setRotation(40);
    Vec2 ended{-1, -1};
    int endCalls = 0;
    d->setOnEndDragCallback(DragGameObject::OnEndDragCallback([&](Vec2 v) {
        ended = v;
        ++endCalls;
    }));

    down(1, {0.1f, 0.1f});
    frames(1);
    EXPECT_EQ(rb->rotation(), 0);  // snaps upright when picked up
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::FreezeRotation);
    move(1, {2, 1});
    frames(3);  // the body moves in the next physics steps
    EXPECT_NEAR(at(d).x, 2, 1e-3);
    EXPECT_NEAR(at(d).y, 1, 1e-3);
    frames(2);  // the finger stops before it is lifted
    up(1, {2, 1});
    frames(2);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(ended, Vec2(0, 0));
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::None);  // what the scene gave is not restored
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));  // the base gives no throw
}

TEST_F(DragTest, FinalVelocityMeasuresTheLastFingerStep) {
    DragGameObject* d = draggable(DragGameObject::DragType::Pivot, true);
    Vec2 ended{0, 0};
    d->setOnEndDragCallback(DragGameObject::OnEndDragCallback([&](Vec2 v) { ended = v; }));
    down(1, {0, 0});
    frames(1);
    move(1, {0.5f, 0});
    frames(1);
    up(1, {0.5f, 0});  // lifted in the frame after the move: the move was the last step
    frames(1);
    EXPECT_NEAR(ended.x, 0.5f * 60, 0.5f);
    EXPECT_NEAR(ended.y, 0, 1e-3);
}

}  // namespace
