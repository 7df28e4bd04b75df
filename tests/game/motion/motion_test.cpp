// The motion components on a headless engine at 1/60 s a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/texture_cache.hpp"
#include "game/motion/camera_shake.hpp"
#include "game/motion/follow_camera.hpp"
#include "game/motion/follow_points.hpp"
#include "game/motion/parallax.hpp"
#include "game/motion/senoidal_animation.hpp"
#include "support/engine_fixture.hpp"

using engine::GameObject;
using engine::Vec3;

namespace {

// Frames advance by a fixed 1/60 s, so the tests work out expected positions from speed and frame
// count.
class MotionTest : public testing_support::EngineFixture {
protected:
    /// A main camera at the origin showing `worldWidth` x 2 world units.
    engine::Camera& camera(float worldWidth) {
        // With a half-height of 1, the 1000 pixels show 2 units, which is 500 pixels a unit: 3.2
        // units need 1600 pixels. Rounding guards against a product just under the whole number.
        engine::Screen::of(world()).setSize(static_cast<int>(std::lround(worldWidth * 500.f)), 1000);
        GameObject* g = world().createObject("Main Camera");
        g->setTag("MainCamera");
        g->transform().setPosition({0, 0, -10});
        auto* cam = g->addComponent<engine::Camera>();
        cam->orthographicSize = 1.f;
        return *cam;
    }
    /// An object with a 1 x 1 world-unit sprite.
    GameObject* tile(Vec3 at) {
        GameObject* g = world().createObject("cloud");
        g->transform().setPosition(at);
        auto* s = g->addComponent<engine::SpriteRenderer>();
        // 4 x 4 pixels of four bytes make the 64 bytes, and at 4 pixels a unit the sprite is one
        // unit wide and high.
        s->setTexture(std::make_shared<engine::Texture>(4, 4, std::vector<std::uint8_t>(64, 255)), 4.f);
        return g;
    }
    /// A Parallax measures the screen when it wakes: configure it on an inactive object first.
    template <typename F>
    Parallax* parallax(GameObject* g, F configure) {
        g->setActive(false);
        auto* p = g->addComponent<Parallax>();
        configure(*p);
        g->setActive(true);
        return p;
    }
    // These objects have no sprite, for components that only move a transform.
    GameObject* object(Vec3 at = {0, 0, 0}) {
        GameObject* g = world().createObject("mover");
        g->transform().setPosition(at);
        return g;
    }
    static Vec3 pos(const GameObject* g) { return g->transform().position(); }
};

}  // namespace

TEST_F(MotionTest, CompleteParallaxKeepsASeamlessRowAcrossManyWraps) {
    camera(3.2f);  // 3.2 tile widths
    GameObject* g = tile({0, 0.5f, 0});
    Parallax* p = parallax(g, [](Parallax& x) {
        x.parallaxType = Parallax::ParallaxType::complete;
        x.velocity = 2.3f;
    });
    frames(1);
    std::vector<GameObject*> row = p->tileObjects();
    // Five tiles span 5 units, 1.8 more than the 3.2 on screen, so one tile can jump from one end
    // to the other without opening a gap.
    ASSERT_EQ(row.size(), 5u);
    // The source object stops drawing itself, since the copies in the row now show the picture.
    EXPECT_FALSE(g->getComponent<engine::SpriteRenderer>()->enabled());
    frames(1);  // the copies' own Parallax components are gone
    for (GameObject* c : row) {
        EXPECT_EQ(c->getComponent<Parallax>(), nullptr);
        EXPECT_TRUE(c->getComponent<engine::SpriteRenderer>()->enabled());
        EXPECT_FLOAT_EQ(pos(c).y, 0.5f);
    }
    for (int step = 0; step < 12; ++step) {  // ~ 4 s: every copy wraps a few times
        // 20 frames move the row about 0.77 of a tile, so each check meets the tiles at a
        // different point of their wrap.
        frames(20);
        std::vector<float> xs;
        for (GameObject* c : row) xs.push_back(pos(c).x);
        // Wrapping changes which object is leftmost, so neighbours can be compared only after
        // sorting.
        std::sort(xs.begin(), xs.end());
        for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 1.f, 1e-3f) << "step " << step;
        // Tiles cover the screen from -1.6 to 1.6 with no gap.
        EXPECT_LE(xs.front() - 0.5f, -1.6f + 1e-3f);
        EXPECT_GE(xs.back() + 0.5f, 1.6f - 1e-3f);
    }
}

// Without reverse the tile moves towards negative values, so it comes back at the positive edge;
// reverse mirrors both. For X the edge is 2 + 0.5 = 2.5, for Y it is 1 + 0.5 = 1.5.
TEST_F(MotionTest, SimpleParallaxWithoutRestartCrossesOnceThenStopsAtItsOrigin) {
    struct Case {
        Parallax::ParallaxOrientation orientation;
        bool reverse;
        float origin;  // the far edge it jumps back to: screen edge + half a tile
    };
    // The camera shows x in -2..2 and y in -1..1.
    const Case cases[] = {{Parallax::ParallaxOrientation::X, false, 2.5f},
                          {Parallax::ParallaxOrientation::X, true, -2.5f},
                          {Parallax::ParallaxOrientation::Y, false, 1.5f},
                          {Parallax::ParallaxOrientation::Y, true, -1.5f}};
    camera(4.f);
    for (const Case& c : cases) {
        GameObject* g = tile({0, 0, 0});
        Parallax* p = parallax(g, [&](Parallax& x) {
            x.parallaxOrientation = c.orientation;
            x.reverse = c.reverse;
            x.autorestart = false;
            x.velocity = 3.f;
        });
        frames(1);
        EXPECT_EQ(p->getState(), Parallax::MOVE);
        // At 0.05 units a frame, the 2.5 units from the centre to beyond the edge take about 50
        // frames, so 120 leave ample time to cross and stop.
        frames(120);
        EXPECT_EQ(p->getState(), Parallax::STOP);
        const Vec3 at = pos(g);
        // Jumped back, moved one more frame, then stopped.
        const float along = c.orientation == Parallax::ParallaxOrientation::X ? at.x : at.y;
        // For X without reverse this gives 2.5 - 0.05 = 2.45, and with reverse -2.45.
        EXPECT_NEAR(along, c.origin + (c.reverse ? 1.f : -1.f) * 3.f / 60.f, 1e-4f);
        frames(30);
        // Exact equality is right here: a stopped tile must not drift at all.
        EXPECT_EQ(pos(g), at);
        p->play();
        frames(1);
        EXPECT_NE(pos(g), at);
        world().destroy(g);
    }
}

TEST_F(MotionTest, FollowPointsWithFewerThanTwoWayPointsNeverMoves) {
    for (std::size_t n : {0u, 1u}) {
        GameObject* g = object({1, 2, 3});
        auto* f = g->addComponent<FollowPoints>();
        // The way-point lies away from the object, so even a single jump onto it would be noticed.
        f->points.assign(n, Vec3{5, 5, 0});
        frames(60);
        EXPECT_EQ(pos(g), (Vec3{1, 2, 3})) << n;
        EXPECT_FALSE(f->playing());
        // An explicit Play() must not start a path that has too few points either.
        f->Play();
        frames(30);
        EXPECT_EQ(pos(g), (Vec3{1, 2, 3})) << n;
    }
}

TEST_F(MotionTest, FollowPointsLapsCallOnCompleteAndCircleOrRestart) {
    // Both travel types share the first two legs and differ only after the last way-point: Circle
    // walks back to the first, Restart jumps there.
    for (auto travel : {FollowPoints::TypeTravel::Circle, FollowPoints::TypeTravel::Restart}) {
        GameObject* g = object({0, 0, 4});
        auto* f = g->addComponent<FollowPoints>();
        f->typeTravel = travel;
        f->speed = 6.3f;  // 0.105 a frame: a unit leg takes 10 frames
        f->points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        int laps = 0;
        // The callback refers to a counter that lives for one pass of the loop, so the mover is
        // destroyed at the end of that pass.
        f->setOnCompleteCallback([&] { ++laps; });
        frames(1);  // jumped to way-point 0, arrived there
        EXPECT_EQ(f->currentWayPoint, 1);
        // Nine steps cover 0.945 and ten cover 1.05, so the tenth arrives, and the mover stands on
        // the way-point rather than past it.
        frames(10);
        EXPECT_NEAR(pos(g).x, 1.f, 1e-5f);
        EXPECT_NEAR(pos(g).z, 4.f, 1e-6f);  // keeps its depth
        frames(10);  // reached the last way-point
        EXPECT_EQ(laps, 1);
        if (travel == FollowPoints::TypeTravel::Restart) {
            // The jump to the first way-point happens in the same frame as the arrival, and it
            // keeps the object's own depth of 4.
            EXPECT_EQ(pos(g), (Vec3{0, 0, 4}));
        } else {
            EXPECT_NEAR(pos(g).y, 1.f, 1e-5f);
            // Seven frames cover 0.735 of the diagonal, which takes about 0.52 off each coordinate
            // and leaves both near 0.48.
            frames(7);  // heading back along the diagonal to way-point 0
            EXPECT_NEAR(pos(g).x, pos(g).y, 1e-4f);
            EXPECT_LT(pos(g).x, 0.6f);
            EXPECT_NEAR(g->transform().eulerAngles().z, 225.f, 20.f);  // turning to face down-left
        }
        // Three more laps: 10 + 10 + 14 frames round the triangle, or 1 + 10 + 10 with the jump.
        frames(travel == FollowPoints::TypeTravel::Circle ? 3 * 34 - 7 + 2 : 3 * 21 + 2);
        EXPECT_EQ(laps, 4);
        world().destroy(g);
    }
}

TEST_F(MotionTest, FollowPointsResetReturnsToWhereItWasCreated) {
    GameObject* g = object({7, 8, 2});
    auto* f = g->addComponent<FollowPoints>();
    f->setPoints({{0, 0, 9}, {3, 0, 9}});
    // setPoints() places the object on the first way-point at once, without a frame, and ignores
    // the point's z of 9 in favour of its own 2.
    EXPECT_EQ(pos(g), (Vec3{0, 0, 2}));
    frames(10);
    f->Reset();
    // The position remembered is the one from before setPoints() moved the object, not the first
    // way-point.
    EXPECT_EQ(pos(g), (Vec3{7, 8, 2}));
}

TEST_F(MotionTest, SenoidalWavesAroundItsRestingPlace) {
    GameObject* g = object({1, 2, 0});
    g->transform().setEulerAngles({0, 0, 10});
    auto* s = g->addComponent<SenoidalAnimation>();
    s->factorOfX = 0.5f;
    s->velocityInX = 2.f;
    s->sinInY = true;
    s->factorOfY = 2.f;
    s->velocityInY = 3.f;
    s->sinInAngle = true;
    s->rps = 4.f;
    s->rangeOfAngle = 30.f;
    frames(30);
    // The phase is read from the component instead of being computed, so rounding in the summed
    // frame times does not disturb the comparison.
    const float t = s->progress;
    EXPECT_NEAR(t, 0.5f, 1e-4f);
    EXPECT_NEAR(pos(g).x, 1.f + 0.5f * std::sin(t * 2.f), 1e-4f);
    EXPECT_NEAR(pos(g).y, 2.f + 2.f * std::sin(t * 3.f), 1e-4f);
    float z = g->transform().eulerAngles().z;
    // Euler angles may come back in the range 0 to 360, so values above 180 are folded to negative
    // ones before comparing.
    if (z > 180.f) z -= 360.f;
    // The range of 30 is the full swing, 15 to each side of the resting 10 degrees: at 0.5 s the
    // angle is about 15 * 0.909 + 10 = 23.6.
    EXPECT_NEAR(z, 15.f * std::sin(t * 4.f) + 10.f, 1e-2f);
}

TEST_F(MotionTest, SenoidalWithDistanceWavesOnlyNearAndRestartsAtStartValue) {
    GameObject* who = object({10, 0, 0});
    GameObject* g = object({0, 0, 0});
    auto* s = g->addComponent<SenoidalAnimation>();
    s->activeWithDistance = true;
    s->minDistance = 3.f;
    s->startValueWithDistance = true;
    s->startValue = 1.f;
    s->target = &who->transform();
    frames(20);
    EXPECT_EQ(pos(g), (Vec3{0, 0, 0}));
    EXPECT_EQ(s->progress, 0.f);
    // In the plane the distance is about 2.24, inside the limit of 3; counting z it would be about
    // 5.48 and the wave would stay off.
    who->transform().setPosition({1, 2, 5});  // near in x and y; z does not count
    frames(1);
    // The wave begins at startValue and has already advanced by one frame.
    EXPECT_NEAR(s->progress, 1.f + 1.f / 60.f, 1e-5f);
    frames(29);
    EXPECT_NEAR(pos(g).x, std::sin(s->progress), 1e-4f);
    const Vec3 left = pos(g);
    who->transform().setPosition({20, 0, 0});
    frames(10);
    EXPECT_EQ(pos(g), left);  // stays where it was
    who->transform().setPosition({0, 0, 0});
    frames(1);
    // Coming near again starts from 1 once more rather than going on from the 1.5 reached before.
    EXPECT_NEAR(s->progress, 1.f + 1.f / 60.f, 1e-5f);  // the wave starts again
}

// A restart must not take the shaken position as the new rest position, or the camera would wander
// off a little with each of the eight rounds.
TEST_F(MotionTest, OverlappingShakesAlwaysComeBackToTheRestPosition) {
    GameObject* cam = object({2, 1, -10});
    auto* shake = cam->addComponent<CameraShake>();
    float furthest = 0;
    for (int round = 0; round < 8; ++round) {
        shake->initShake(0.5f, 0.3f);
        for (int f = 0; f < 5; ++f) {  // restarted long before the last one ends
            frames(1);
            furthest = std::max(furthest, glm::length(pos(cam) - Vec3{2, 1, -10}));
        }
        EXPECT_NE(pos(cam), (Vec3{2, 1, -10}));
        EXPECT_EQ(shake->restPosition(), (Vec3{2, 1, -10}));
    }
    EXPECT_LE(furthest, 0.5f + 1e-4f);
    // The lower bound shows that the camera really shook; without it, a shake that hardly moves
    // could meet the upper limit.
    EXPECT_GT(furthest, 0.1f);
    frames(30);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(shake->shakeDuration, 0.f);
    EXPECT_EQ(pos(cam), (Vec3{2, 1, -10}));
    // A later shake rests wherever the camera stands then.
    cam->transform().setPosition({0, 0, -10});
    shake->initShake();
    // The rest position is taken inside initShake(), so it is right before any frame has run.
    EXPECT_EQ(shake->restPosition(), (Vec3{0, 0, -10}));
}

TEST_F(MotionTest, FollowCameraSettlesOnTheTargetWithoutOvershootAndLooksAhead) {
    GameObject* who = object({0, 0, 0});
    GameObject* cam = object({0, 0, -10});
    auto* fc = cam->addComponent<FollowCamera>();
    fc->target = &who->transform();
    fc->damping = 0.3f;
    // A floor this low never takes effect, which leaves the damping alone to decide the height.
    fc->yPosRestriction = -100.f;
    frames(1);
    who->transform().setPosition({0, 5, 0});  // a jump up: no look-ahead (x did not change)
    float lastY = pos(cam).y;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        // Never falling back and never passing 5 together rule out overshoot as well as
        // oscillation.
        EXPECT_GE(pos(cam).y, lastY - 1e-6f);
        EXPECT_LE(pos(cam).y, 5.f + 1e-6f);
        lastY = pos(cam).y;
    }
    EXPECT_NEAR(pos(cam).y, 5.f, 1e-3f);
    EXPECT_NEAR(pos(cam).z, -10.f, 1e-3f);  // keeps its distance in z
    who->transform().setPosition({1, 5, 0});  // a step right: aim 3 units ahead
    frames(90);
    // The target stands at x = 1, so a camera beyond 2 can only be aiming ahead of it.
    EXPECT_GT(pos(cam).x, 2.f);
    // Giving up 3 units at 0.5 a second takes 6 s, or 360 frames; the rest is time for the damping
    // to settle.
    frames(600);  // still: the look-ahead returns at 0.5 a second
    EXPECT_NEAR(pos(cam).x, 1.f, 1e-2f);
}

TEST_F(MotionTest, FollowCameraNeverGoesBelowItsFloor) {
    GameObject* who = object({0, 3, 0});
    GameObject* cam = object({0, 3, -10});
    auto* fc = cam->addComponent<FollowCamera>();
    fc->target = &who->transform();
    fc->yPosRestriction = 1.f;
    frames(1);
    who->transform().setPosition({0, -20, 0});
    for (int i = 0; i < 200; ++i) {
        frames(1);
        ASSERT_GE(pos(cam).y, 1.f);
    }
    // The camera rests exactly on the floor, because the height is clamped and not merely
    // approached.
    EXPECT_EQ(pos(cam).y, 1.f);
}

TEST_F(MotionTest, FollowCameraWithoutTargetFindsThePlayerAndResetStopsIt) {
    GameObject* cam = object({0, 0, -10});
    auto* fc = cam->addComponent<FollowCamera>();
    fc->damping = 0.1f;
    // With no target and no player in the world yet, the camera has to get through these frames
    // without anything to follow.
    frames(2);
    GameObject* who = object({4, 2, 0});
    who->setTag("Player");
    frames(60);  // found within half a second, then followed
    EXPECT_EQ(fc->target.get(), &who->transform());
    // Only y and z are compared, since look-ahead can still shift x.
    EXPECT_NEAR(pos(cam).y, 2.f, 1e-2f);
    EXPECT_NEAR(pos(cam).z, -10.f, 1e-3f);
    fc->reset();
    EXPECT_EQ(pos(cam), (Vec3{0, 0, -10}));
    EXPECT_FALSE(fc->follow);
    frames(10);
    // The player still stands at (4, 2), so staying put shows that reset() ended the following and
    // did more than move the camera back.
    EXPECT_EQ(pos(cam), (Vec3{0, 0, -10}));
}
