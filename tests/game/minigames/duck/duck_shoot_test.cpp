// The duck shoot on a small stand built in code: two lanes, a firing line, two tomatoes, three
// splash marks, a pool of ducks and coins, a counter. Throws, hits, misses, the ducks' flight
// and fall, the splash marks and the coin's road to the wallet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/duck/coin_drop.hpp"
#include "game/minigames/duck/duck.hpp"
#include "game/minigames/duck/game_controller_duck_shoot_pixel.hpp"
#include "game/minigames/duck/tomato_splash.hpp"

namespace {

using MgPetDuck::CoinDrop;
using MgPetDuck::Duck;
using MgPetDuck::GameControllerDuckShootPixel;
using MgPetDuck::TomatoSplash;

/// Where a transform's own x axis points in the world, along x: 1 facing us, -1 mirrored,
/// 0 edge-on (turned a quarter about y).
float facingX(const engine::Transform& t) { return (t.rotation() * engine::Vec3(1, 0, 0)).x; }

// The lanes and the firing line split the stand by height. A tap at y = 3.5 or 4 is above both
// lanes, so it misses, and one at or below -1.5 is no throw. The edges are 16 units apart, the
// width that the flight test divides by the duck's speed.
constexpr float kLeft = -8, kRight = 8, kBackLane = 2, kFrontLane = 0.5f, kFiringLine = -1.5f;

// Tests call build(), or ready() on top of it, before anything else, because the members are null
// or empty until then. sittingDuck() and pooled() work on the pool that build() stores here.
class DuckShootTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the stand; `coins` in the wallet before it starts; `ducks` in the pool.
    GameControllerDuckShootPixel* build(int coins = 0, int ducks = 6) {
        // The wallet is filled before the controller exists, because the controller reads it as it
        // is switched on at the end of this method.
        world().settings().setInt("coin", coins);
        engine::GameObject* protos = world().createObject("Prototypes");
        // An inactive parent keeps the duck and the coin out of play while their components are
        // still being added.
        protos->setActive(false);
        engine::GameObject* duck = world().createObject("Duck", &protos->transform());
        auto* box = duck->addComponent<engine::BoxCollider2D>();
        box->setIsTrigger(true);
        box->setSize({1.4f, 1.2f});
        box->setDepth(0.4f);
        duck->addComponent<Duck>();
        // The order counts: the tests reach the flying picture as child 0 and the hit picture as
        // child 1. The nested Detail lets them check that the sorting order goes deeper than the
        // picture itself.
        for (const char* name : {"Flying", "Hit"}) {
            engine::GameObject* pic = world().createObject(name, &duck->transform());
            pic->addComponent<engine::SpriteRenderer>();
            world().createObject("Detail", &pic->transform())->addComponent<engine::SpriteRenderer>();
        }
        // The small lift of 0.1 gives the hit picture a resting place other than zero, so a reused
        // duck can be seen to put it back after a fall.
        duck->transform().child(1)->setLocalPosition({0, 0.1f, 0});
        duck->transform().child(1)->gameObject().setActive(false);

        counter = world().createObject("Counter");
        counter->transform().setPosition({7, 4, 0});
        counterText = counter->addComponent<engine::WorldText>();
        icon = world().createObject("Icon", &counter->transform());
        engine::GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setGravityScale(3);
        auto* drop = coin->addComponent<CoinDrop>();
        drop->TargetCoin = &icon->transform();
        drop->velocityFollowPlayer = 15;
        // The prototypes are switched off themselves before their parent is switched on, otherwise
        // the next line would bring a loose duck and coin to life in the scene.
        for (engine::GameObject* p : {duck, coin}) p->setActive(false);
        protos->setActive(true);

        auto point = [this](const char* name, engine::Vec3 at) {
            engine::GameObject* g = world().createObject(name);
            g->transform().setPosition(at);
            return &g->transform();
        };
        // Tomato 0 is thrown first and the two then take turns, so the tests name the one expected
        // in the hand by its index. Being kinematic, they do not drop under gravity.
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* t = world().createObject("Tomato");
            t->setTag("Enemies");
            t->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
            auto* circle = t->addComponent<engine::CircleCollider2D>();
            circle->setRadius(0.4f);
            circle->setDepth(0.2f);
            t->setActive(false);
            tomatoes.push_back(t);
        }
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* s = world().createObject("Splash");
            // A mark sets its colour, angle and size when it is switched on, so it stays off until
            // its sprite and fade time are filled in below.
            s->setActive(false);
            auto* mark = s->addComponent<TomatoSplash>();
            mark->spriteSplash = s->addComponent<engine::SpriteRenderer>();
            mark->TimeinScene = 1.5f;
            splashes.push_back(s);
        }
        // The leftover child gives Exit something to clear away.
        engine::GameObject* thrown = world().createObject("Thrown");
        world().createObject("Leftover", &thrown->transform());
        clouds = world().createObject("Clouds");

        parent = world().createObject("DuckParent");
        engine::GameObject* g = world().createObject("Controller");
        // The controller stays inactive until the pool, the points and the arrays are in place.
        // Switching it on is the last step, and it reads the wallet at once.
        g->setActive(false);
        pool = g->addComponent<ObjectPooling>();
        pool->objectParent = &parent->transform();
        // The tags are the keys that GetObjPool and poolDictionary are asked with later. Four
        // coins are enough as long as a test lets them land between throws.
        pool->pools = {{"duck", duck, ducks}, {"coin", coin, 4}};
        handler = g->addComponent<TouchHandler>();
        auto* c = g->addComponent<GameControllerDuckShootPixel>();
        c->textCoins = counterText;
        c->CoinIMG = &icon->transform();
        c->x1 = point("X1", {kLeft, 0, 0});
        c->x2 = point("X2", {kRight, 0, 0});
        c->y1 = point("Y1", {0, kBackLane, 0});
        c->y2 = point("Y2", {0, kFrontLane, 0});
        c->limitY = point("Line", {0, kFiringLine, 0});
        // A tomato enters from here and slides to x = 0 at the same height, y = -3, which is below
        // the firing line.
        c->tomatoPosition = point("TomatoStart", {4, -3, 0});
        c->AnimatedClouds = &clouds->transform();
        c->PosAnimClouds = point("CloudsTo", {-19, 0, 0});
        c->tomatoParent = &thrown->transform();
        for (engine::GameObject* t : tomatoes) c->tomatosObjects.emplace_back(t);
        for (engine::GameObject* s : splashes) c->SplashEffectsPooling.emplace_back(s);
        g->setActive(true);
        return c;
    }
    /// Builds the stand, lets Init run and the first tomato slide in; no ducks of its own.
    GameControllerDuckShootPixel* ready(int coins = 0) {
        GameControllerDuckShootPixel* c = build(coins);
        // These 0.1 s let Init start its work first. Only then is the spawner stopped, and the
        // ducks it may have sent out are switched off after that, so that none can come in
        // between.
        seconds(0.1f);
        c->stopSequence("generateDucks");
        for (engine::GameObject* d : pooled("duck")) d->setActive(false);
        // Together with the first wait this makes 6 + 36 = 42 frames, enough for the slide to end
        // and the touches to come back on.
        seconds(0.6f);
        return c;
    }
    /// A pooled duck put still at `at` (a target that does not move).
    Duck* sittingDuck(GameControllerDuckShootPixel* c, engine::Vec2 at) {
        // The caller must leave a duck free in the pool. The lane and edge points go in before the
        // duck is switched on, because it picks its side and lane at that moment.
        engine::GameObject* g = pool->GetObjPool("duck");
        auto* d = g->getComponent<Duck>();
        d->gc = c;
        d->x1 = c->x1;
        d->x2 = c->x2;
        d->y1 = c->y1;
        d->y2 = c->y2;
        g->setActive(true);
        d->xSpeed = 0;
        d->ySpeed = 0;
        // The position has to be set after switching on, since that step puts the duck at an edge.
        // Depth 5 is the one that flying ducks start at.
        g->transform().setPosition({at.x, at.y, 5});
        return d;
    }
    std::vector<engine::GameObject*> pooled(const std::string& tag) {
        std::vector<engine::GameObject*> out;
        for (const auto& g : pool->poolDictionary[tag]) out.push_back(g.get());
        return out;
    }
    // This reads each object's own switch, not that of its parents.
    int activeCount(const std::vector<engine::GameObject*>& v) const {
        int n = 0;
        for (engine::GameObject* g : v) n += g->activeSelf() ? 1 : 0;
        return n;
    }
    // A tap costs two frames, one with the finger down and one after it is lifted. The waits that
    // follow it in the tests start from there.
    void tap(engine::Vec2 at) {
        down(1, at);
        frames(1);
        up(1, at);
        frames(1);
    }
    // Adding a half rounds to the nearest frame at 60 a second: 0.55 s gives 33. A bare cast could
    // lose a frame when the product comes out just under a whole number.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::GameObject* counter = nullptr;
    engine::GameObject* icon = nullptr;
    engine::GameObject* parent = nullptr;
    engine::GameObject* clouds = nullptr;
    engine::WorldText* counterText = nullptr;
    ObjectPooling* pool = nullptr;
    TouchHandler* handler = nullptr;
    // build() appends to these lists, so it is meant to run once in a test. The indexes match
    // those of the controller's own arrays.
    std::vector<engine::GameObject*> tomatoes, splashes;
};

TEST_F(DuckShootTest, TheFirstTomatoSlidesIntoTheHandWithTouchesOffUntilItArrives) {
    GameControllerDuckShootPixel* c = build();
    frames(2);
    EXPECT_FALSE(tomatoes[0]->activeSelf());  // Init waits 0.1 s
    seconds(0.1f);
    // Now 2 + 6 = 8 frames have passed, about 0.13 s, so the 0.1 s wait is over but the slide has
    // hardly begun.
    ASSERT_EQ(c->currentTomato.get(), tomatoes[0]);
    EXPECT_TRUE(tomatoes[0]->activeSelf());
    EXPECT_FALSE(tomatoes[1]->activeSelf());
    EXPECT_FALSE(handler->enabled());
    // CanThrow is already true during the slide. What holds taps back at this stage is the
    // disabled touch handler.
    EXPECT_TRUE(c->CanThrow);
    EXPECT_GT(tomatoes[0]->transform().position().x, 1.f);  // on its way from the start point
    seconds(0.55f);
    EXPECT_NEAR(tomatoes[0]->transform().position().x, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(tomatoes[0]->transform().position().y, -3.f);
    EXPECT_TRUE(handler->enabled());
}

TEST_F(DuckShootTest, OnlyTapsAboveTheFiringLineThrow) {
    GameControllerDuckShootPixel* c = ready();
    // The line itself belongs to the dead zone: -1.5 and -1.51 do nothing, while -1.49 throws.
    for (float y : {kFiringLine, kFiringLine - 0.01f, -4.5f}) {
        tap({2, y});
        seconds(0.4f);
        EXPECT_TRUE(c->CanThrow) << y;
        EXPECT_EQ(c->currentTomato.get(), tomatoes[0]) << y;
        EXPECT_NEAR(tomatoes[0]->transform().position().x, 0.f, 1e-4f) << y;
        EXPECT_EQ(activeCount(splashes), 0) << y;
    }
    tap({2, kFiringLine + 0.01f});
    EXPECT_FALSE(c->CanThrow);
}

TEST_F(DuckShootTest, AMissSplashesWhereItLandsAndTheOtherTomatoComesIn) {
    GameControllerDuckShootPixel* c = ready();
    const engine::Vec2 at{-3, 3.5f};  // above the lanes: no duck can be there
    down(1, at);
    frames(1);
    // The finger is still down here, so the throw starts with the press and does not wait for the
    // release.
    EXPECT_FALSE(c->CanThrow);
    seconds(0.2f);
    // Taps while the tomato is in the air do nothing.
    c->onTouchBegan(2, {3, 3});
    // This brings the count to 1 + 12 + 6 = 19 frames since the press, about 0.32 s, by which time
    // the tomato has landed.
    seconds(0.1f);
    EXPECT_FALSE(tomatoes[0]->activeSelf());
    EXPECT_TRUE(splashes[0]->activeSelf());
    const engine::Vec3 mark = splashes[0]->transform().position();
    // The mark sits at the first press and not at (3, 3), so the touch in mid-flight neither threw
    // again nor moved the aim.
    EXPECT_NEAR(mark.x, at.x, 1e-3f);
    EXPECT_NEAR(mark.y, at.y, 1e-3f);
    EXPECT_FLOAT_EQ(mark.z, 5.f);
    EXPECT_EQ(c->currentTomato.get(), tomatoes[1]);
    EXPECT_FALSE(handler->enabled());  // the new one slides in: touches are off
    up(1, at);
    // This tap falls into the slide of the second tomato, so the count of marks below must stay at
    // one.
    tap({3, 3});
    seconds(0.1f);
    EXPECT_TRUE(tomatoes[1]->activeSelf());
    EXPECT_EQ(activeCount(splashes), 1);
    seconds(0.4f);
    tap({3, 3});  // ready again: the hand goes back to the first tomato after this throw
    seconds(0.3f);
    // The first mark lasts 1.5 s and is still fading, so the second throw has to take another one.
    EXPECT_EQ(activeCount(splashes), 2);
    EXPECT_EQ(c->currentTomato.get(), tomatoes[0]);
}

TEST_F(DuckShootTest, WithEverySplashMarkFadingAMissShowsNoMarkButTheHandGoesOn) {
    GameControllerDuckShootPixel* c = ready();
    for (engine::GameObject* s : splashes) s->setActive(true);
    // A null result is the normal answer when no mark is free, and the caller has to cope with it.
    EXPECT_EQ(c->GetSplashEffect(), nullptr);
    splashes[1]->setActive(false);
    splashes[2]->setActive(false);
    EXPECT_EQ(c->GetSplashEffect(), splashes[1]);  // the first free one, in array order
    // With the marks taken again, the tomato lands about 0.3 s later, well inside their 1.5 s
    // fade, and finds none free.
    splashes[1]->setActive(true);
    splashes[2]->setActive(true);
    tap({0, 4});
    seconds(0.3f);
    // The change of hands must not depend on getting a mark, or the game would stop after a few
    // quick misses.
    EXPECT_EQ(c->currentTomato.get(), tomatoes[1]);
    EXPECT_TRUE(c->CanThrow);
}

TEST_F(DuckShootTest, ASplashMarkStartsRedAtHalfAlphaAndFadesAway) {
    build();
    std::set<float> angles;
    // No frame runs inside this loop. Switching the mark off and on is enough to draw a new angle
    // and size and to restore the colour.
    for (int i = 0; i < 40; ++i) {
        splashes[0]->setActive(true);
        auto* sprite = splashes[0]->getComponent<engine::SpriteRenderer>();
        EXPECT_EQ(sprite->color, (engine::Color{1, 0, 0, 0.5f}));
        const float r = splashes[0]->transform().localEulerAngles().z;
        EXPECT_GE(r, 0.f);
        EXPECT_LT(r, 300.f);
        // Angles are whole degrees from 0 to 299.
        EXPECT_FLOAT_EQ(r, std::round(r));
        angles.insert(r);
        const float s = splashes[0]->transform().localScale().x;
        EXPECT_GE(s, 0.35f);
        EXPECT_LE(s, 0.6f);
        splashes[0]->setActive(false);
    }
    // With 300 possible angles, 40 even draws seldom repeat, so asking for more than 20 different
    // ones leaves wide room for chance.
    EXPECT_GT(angles.size(), 20u);
    splashes[0]->setActive(true);
    auto* sprite = splashes[0]->getComponent<engine::SpriteRenderer>();
    seconds(0.75f);
    // A quarter of the starting alpha is left at half time: 0.5 * 0.25 = 0.125. A straight fade
    // would show 0.25 here.
    EXPECT_NEAR(sprite->color.a, 0.125f, 0.02f);  // half-way along the default ease
    EXPECT_FLOAT_EQ(sprite->color.r, 1.f);
    // The total is now 1.55 s, just past the mark's 1.5 s.
    seconds(0.8f);
    EXPECT_FALSE(splashes[0]->activeSelf());
}

TEST_F(DuckShootTest, DucksStartAtAnEdgeInALaneAndFlyAcrossBobbing) {
    GameControllerDuckShootPixel* c = build();
    seconds(0.2f);
    // With the spawner stopped, the ducks taken below are the test's own.
    c->stopSequence("generateDucks");
    std::set<std::tuple<bool, float, int>> seen;  // (from the right, lane, order)
    for (int i = 0; i < 40; ++i) {
        // The ducks go back to the pool on each turn, as forty turns would otherwise use up the
        // six of them.
        for (engine::GameObject* g : pooled("duck")) g->setActive(false);
        engine::GameObject* g = pool->GetObjPool("duck");
        auto* d = g->getComponent<Duck>();
        d->gc = c;
        d->x1 = c->x1;
        d->x2 = c->x2;
        d->y1 = c->y1;
        d->y2 = c->y2;
        g->setActive(true);
        const engine::Vec3 p = g->transform().position();
        // The lane is told by which of the two points the duck keeps in limitY, not by comparing
        // heights.
        const bool back = d->limitY.get() == c->y1.get();
        EXPECT_FLOAT_EQ(p.x, d->spawnRight ? kRight : kLeft);
        EXPECT_FLOAT_EQ(p.y, back ? kBackLane : kFrontLane);
        EXPECT_FLOAT_EQ(p.z, 5.f);
        EXPECT_NEAR(facingX(g->transform()), d->spawnRight ? -1.f : 1.f, 1e-4f);  // mirrored when flying left
        EXPECT_NEAR(facingX(*g->transform().child(1)), 0.f, 1e-4f);  // the hit picture is edge-on
        EXPECT_TRUE(d->n == 1 || d->n == -1);
        EXPECT_TRUE(d->move);
        EXPECT_TRUE(d->collider->enabled());
        // Where lanes overlap on screen, the order decides who is drawn in front, so both pictures
        // and their details must carry the order of the duck's lane.
        const int order = back ? Duck::BACK_LANE_ORDER : Duck::FRONT_LANE_ORDER;
        for (int k = 0; k < 2; ++k) {
            engine::Transform* pic = g->transform().child(k);
            EXPECT_EQ(pic->gameObject().getComponent<engine::SpriteRenderer>()->sortingOrder(), order);
            EXPECT_EQ(pic->child(0)->gameObject().getComponent<engine::SpriteRenderer>()->sortingOrder(), order);
        }
        seen.insert({d->spawnRight, p.y, order});
    }
    // Two sides times two lanes make four. If the choices are even and independent, 40 draws miss
    // one of them only about 4 times in 100,000.
    EXPECT_EQ(seen.size(), 4u);  // both sides in both lanes

    // One duck's whole flight: steady speed, inside its band, back to the pool past the far edge.
    for (engine::GameObject* g : pooled("duck")) g->setActive(false);
    engine::GameObject* g = pool->GetObjPool("duck");
    auto* d = g->getComponent<Duck>();
    d->gc = c;
    d->x1 = c->x1;
    d->x2 = c->x2;
    d->y1 = c->y1;
    d->y2 = c->y2;
    // Fixed speeds and a fixed bob replace the duck's own values, so that the flight can be worked
    // out in advance.
    d->xSpeed = 4;
    d->ySpeed = 1;
    d->yMovement = 0.3f;
    g->setActive(true);
    const float lane = d->limitY->position().y;
    const float startX = g->transform().position().x;
    float lo = lane, hi = lane;
    seconds(1);
    EXPECT_NEAR(std::abs(g->transform().position().x - startX), 4.f, 0.1f);
    // The second already flown counts as 60 frames. The limit of 600 ends the loop even if the
    // duck never leaves.
    int framesFlown = 60;
    while (g->activeSelf() && framesFlown < 600) {
        lo = std::min(lo, g->transform().position().y);
        hi = std::max(hi, g->transform().position().y);
        frames(1);
        ++framesFlown;
    }
    // 16 units at 4 a second take 4 s, or 240 frames, and the tolerance allows 3 frames either
    // way.
    EXPECT_NEAR(framesFlown / 60.f, 16.f / 4.f, 0.05f);
    // The duck may overshoot its band a little, because it moves in steps: at speed 1 one frame
    // covers about 0.017.
    EXPECT_LT(hi, lane + 0.3f + 0.05f);
    EXPECT_GT(lo, lane - 0.3f - 0.05f);
    // The full band is 0.6 high, so more than 0.55 means that the duck came close to both limits.
    EXPECT_GT(hi - lo, 0.55f);  // it really bobs
    // A duck that gets away pays nothing.
    EXPECT_EQ(world().settings().getInt("coin"), 0);
}

TEST_F(DuckShootTest, TheSpawnerKeepsItsRhythmWithAnEmptyPool) {
    GameControllerDuckShootPixel* c = build(0, 2);
    seconds(0.1f);
    int maxUp = 0;
    std::vector<float> starts;
    for (int f = 0; f < 60 * 30; ++f) {
        const int before = activeCount(pooled("duck"));
        frames(1);
        const int now = activeCount(pooled("duck"));
        maxUp = std::max(maxUp, now);
        // A start shows as a rise in the number of active ducks from one frame to the next.
        if (now > before) starts.push_back(world().time().time());
    }
    EXPECT_EQ(maxUp, 2);
    EXPECT_GE(starts.size(), 6u);
    // Starts are at least 0.8 s apart, with 0.02 s allowed for frame steps. A spawner that tried
    // again on each frame while the pool was empty would break this.
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 0.8f - 0.02f);
    EXPECT_TRUE(c->isActiveAndEnabled());
}

TEST_F(DuckShootTest, AHitDuckStopsDeadThenFlipsAndFallsWhereItWasHit) {
    GameControllerDuckShootPixel* c = ready();
    Duck* d = sittingDuck(c, {-2, kFrontLane});
    d->xSpeed = 3;  // moving right, so that stopping shows
    d->spawnRight = false;
    frames(1);
    // The aim leads the duck by 0.6, which it covers in 0.2 s at speed 3. Its box reaches 0.7 to
    // each side, so it is over that point when the tomato comes down.
    tap({-1.4f, kFrontLane + 0.2f});
    int waited = 0;
    while (!d->isOnAnimation && waited < 30) {
        frames(1);
        ++waited;
    }
    ASSERT_TRUE(d->isOnAnimation) << "the tomato never met the duck";
    const engine::Vec3 hitAt = d->transform().position();
    EXPECT_FALSE(d->move);
    // The collider goes off at once, so a falling duck cannot be hit a second time.
    EXPECT_FALSE(d->collider->enabled());
    EXPECT_FALSE(tomatoes[0]->activeSelf());
    EXPECT_EQ(c->currentTomato.get(), tomatoes[1]);
    EXPECT_EQ(activeCount(splashes), 1);  // on the duck
    engine::Transform* front = d->transform().child(0);
    engine::Transform* back = d->transform().child(1);
    EXPECT_TRUE(back->gameObject().activeSelf());
    const float backY = back->position().y;

    seconds(0.3f);  // the flying picture has turned away, the hit one turns in
    EXPECT_FALSE(front->gameObject().activeSelf());
    seconds(0.5f);  // tipping over and dropping
    EXPECT_LT(back->position().y, backY - 0.5f);
    EXPECT_FLOAT_EQ(d->transform().position().x, hitAt.x);  // it falls where it was hit
    // Only the child picture drops. The duck's own transform keeps the place of the hit through
    // the whole fall.
    EXPECT_FLOAT_EQ(d->transform().position().y, hitAt.y);
    // The waits add up to 0.95 s, just past the 0.9 s after which the duck is put away.
    seconds(0.15f);
    EXPECT_FALSE(d->gameObject().activeSelf());  // back in the pool after 0.9 s

    // Used again, it starts whole: the flying picture faces us, the hit one is edge-on and back in place.
    d->gameObject().setActive(true);
    EXPECT_TRUE(front->gameObject().activeSelf());
    // The sign is left open because the duck may start from either side when it is switched on
    // again.
    EXPECT_NEAR(std::abs(facingX(*front)), 1.f, 1e-4f);
    EXPECT_NEAR(facingX(*back), 0.f, 1e-4f);
    EXPECT_NEAR(back->localPosition().y, 0.1f, 1e-5f);
    EXPECT_FALSE(d->isOnAnimation);
}

TEST_F(DuckShootTest, OneTomatoHitsOneDuckEvenWhereTwoDucksCross) {
    GameControllerDuckShootPixel* c = ready();
    Duck* a = sittingDuck(c, {2, kBackLane});
    // The first duck is already active, so the pool hands out a different one for the same spot.
    Duck* b = sittingDuck(c, {2, kBackLane});
    frames(1);
    tap({2, kBackLane + 0.3f});
    seconds(0.3f);
    // The flags must differ: both true would be a double hit, both false a miss.
    EXPECT_NE(a->isOnAnimation, b->isOnAnimation);
    EXPECT_EQ(activeCount(tomatoes), 1);
    EXPECT_EQ(c->currentTomato.get(), tomatoes[1]);
    // This gives the second tomato time to arrive but ends before the 0.9 s fall does, so the flag
    // still tells the hit duck from the other.
    seconds(0.5f);
    // The hand still works: the next throw hits the duck that is left.
    Duck* left = a->isOnAnimation ? b : a;
    tap({2, kBackLane + 0.3f});
    seconds(0.3f);
    EXPECT_TRUE(left->isOnAnimation);
    EXPECT_EQ(c->currentTomato.get(), tomatoes[0]);
}

TEST_F(DuckShootTest, AboutOneHitInThreeDropsACoinThatLandsInTheWallet) {
    GameControllerDuckShootPixel* c = ready(20);
    int hits = 0;
    int coinsOut = 0;
    for (int i = 0; i < 60; ++i) {
        Duck* d = sittingDuck(c, {-3, kFrontLane});
        frames(1);
        tap({-3, kFrontLane + 0.3f});
        seconds(0.3f);
        if (d->isOnAnimation) ++hits;
        // A round counts once, however many coins are out. If a hit ever paid two, the wallet
        // totals below would not match.
        coinsOut += activeCount(pooled("coin")) > 0 ? 1 : 0;
        seconds(2.8f);  // the coin reaches the counter; the duck is gone
        // With the coins home again, the next round starts with a full pool.
        ASSERT_EQ(activeCount(pooled("coin")), 0);
    }
    EXPECT_EQ(hits, 60);
    // The mean is 60 / 3 = 20 with a standard deviation of about 3.7, and 11 to 31 are accepted,
    // so an unlucky run rarely fails.
    EXPECT_GT(coinsOut, 10);
    EXPECT_LT(coinsOut, 32);
    EXPECT_EQ(c->CurrentCoins, 20 + coinsOut);
    EXPECT_EQ(world().settings().getInt("coin"), 20 + coinsOut);
    EXPECT_EQ(counterText->text(), std::to_string(20 + coinsOut));
    // Collected coins end up under the pool's parent again, ready for reuse.
    for (engine::GameObject* g : pooled("coin")) EXPECT_EQ(g->transform().parent(), &parent->transform());
}

TEST_F(DuckShootTest, EachCoinIsSavedAtOnceAndPulsesTheIcon) {
    GameControllerDuckShootPixel* c = build(41);
    EXPECT_EQ(counterText->text(), "41");
    c->GetCoin();
    // No frame has run since GetCoin, so the saving does not wait for the pulse or for the end of
    // the game.
    EXPECT_EQ(world().settings().getInt("coin"), 42);
    EXPECT_EQ(counterText->text(), "42");
    seconds(0.2f);
    EXPECT_GT(icon->transform().localScale().x, 1.15f);
    seconds(0.4f);
    EXPECT_FLOAT_EQ(icon->transform().localScale().x, 1.f);
}

TEST_F(DuckShootTest, AFullWalletStaysFullAndANegativeOneReadsAsEmpty) {
    // One more coin on top of the largest int would overflow, so the count has to stop there.
    GameControllerDuckShootPixel* c = build(std::numeric_limits<int>::max());
    c->GetCoin();
    EXPECT_EQ(world().settings().getInt("coin"), std::numeric_limits<int>::max());
    world().settings().setInt("coin", -40);
    c->gameObject().setActive(false);
    // The second controller gets no counter, icon or points, so this also shows that the wallet
    // works without them.
    GameControllerDuckShootPixel* other = world().createObject("Other")->addComponent<GameControllerDuckShootPixel>();
    EXPECT_EQ(other->CurrentCoins, 0);
    other->GetCoin();
    // The coin is added to 0 and not to -40, otherwise the wallet would hold -39.
    EXPECT_EQ(world().settings().getInt("coin"), 1);
}

TEST_F(DuckShootTest, ExitStopsTheGameAndClearsTheStand) {
    GameControllerDuckShootPixel* c = build();
    seconds(3);
    ASSERT_GT(activeCount(pooled("duck")), 0);
    // The throw leaves a tomato in the air, so Exit has to break off a flight as well as the
    // spawner.
    tap({0, 4});
    seconds(0.1f);
    c->Exit();
    frames(1);
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_EQ(activeCount(tomatoes), 0);
    EXPECT_EQ(activeCount(splashes), 0);
    EXPECT_EQ(c->tomatoParent->childCount(), 0);
    EXPECT_EQ(clouds->transform().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(c->currentTomato.get(), nullptr);
    // Exit lets ducks in flight finish, which is why they are counted only after this wait. It
    // also shows that nothing goes on moving the clouds towards x = -19.
    seconds(8);
    EXPECT_EQ(clouds->transform().position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(activeCount(pooled("duck")), 0);  // the ducks in flight left; no new ones came
}

}  // namespace
