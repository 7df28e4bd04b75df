// Particle systems in the frame loop: how many particles live over time (bursts, rate, lifetime,
// the cap), stopping, the stop action that hands pooled effects back, spaces, gravity, shapes,
// repeatable randomness, scene data and drawing.
#include "engine/anim/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/runtime/engine_types.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::ParticleBurst;
using engine::ParticleSystem;
using engine::Vec2;

// Gives each test a still, silent system and a clock counted in frames. Seconds are rounded to
// whole frames, so 0.25 s is 15 frames, and a product that lands just under a whole number does
// not lose one.
class ParticleTest : public testing_support::EngineFixture {
protected:
    // A system that does nothing until the test configures it and plays it.
    ParticleSystem* make(const char* name = "Fx") {
        engine::GameObject* g = world().createObject(name);
        // Inactive while the component is added and set up, so that playOnAwake is already false
        // when the object is activated below and nothing plays before the test asks for it.
        g->setActive(false);
        auto* p = g->addComponent<ParticleSystem>();
        p->sprite = "";
        p->playOnAwake = false;
        // Without speed a particle stays where it was born, so the tests that read positions see
        // only the effect they set up.
        p->startSpeed = {0, 0};
        g->setActive(true);
        return p;
    }
    // Frames at 1/60 s until `seconds` have passed.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
};

// Each case plays a fresh system and checks its live count at rising moments. Equal bounds ask for
// an exact count, as bursts give; the rate cases allow one particle either way for where a frame
// falls.
TEST_F(ParticleTest, CountsFollowBurstsRateLifetimeAndTheCap) {
    struct Step {
        float at;  // seconds since play
        int min, max;
    };
    struct Case {
        const char* name;
        std::vector<ParticleBurst> bursts;
        float rate;
        Vec2 lifetime;
        bool looping;
        int maxParticles;
        std::vector<Step> steps;
    };
    // The duration is left at its default, and the numbers fit a cycle of one second. A rate of 30
    // gives 15 particles at 0.5 s and 30 from 1 s on; looping at 60 with a life of 0.5 s levels
    // off at 30; a looping burst of 5 has fired at 0, 1 and 2 s by 2.5 s, which makes 15.
    const Case cases[] = {
        {"one burst lives its lifetime", {{0, 10}}, 0, {1, 1}, false, 100, {{0.5f, 10, 10}, {1.2f, 0, 0}}},
        {"a later burst", {{0, 4}, {0.5f, 6}}, 0, {2, 2}, false, 100, {{0.25f, 4, 4}, {0.75f, 10, 10}}},
        {"rate over one cycle, then no more", {}, 30, {10, 10}, false, 100, {{0.5f, 14, 16}, {1.f, 29, 31}, {2.f, 29, 31}}},
        {"looping rate settles at rate x lifetime", {}, 60, {0.5f, 0.5f}, true, 100, {{2.f, 29, 31}, {4.f, 29, 31}}},
        {"looping burst fires each cycle", {{0, 5}}, 0, {10, 10}, true, 100, {{0.5f, 5, 5}, {2.5f, 15, 15}}},
        {"random lifetimes all end by the longest", {{0, 50}}, 0, {0.2f, 1.f}, false, 100, {{0.6f, 1, 49}, {1.1f, 0, 0}}},
        {"the cap holds", {{0, 50}}, 40, {10, 10}, false, 20, {{0.5f, 20, 20}}},
    };
    for (const Case& c : cases) {
        ParticleSystem* p = make(c.name);
        p->bursts = c.bursts;
        p->rate = c.rate;
        p->lifetime = c.lifetime;
        p->looping = c.looping;
        p->maxParticles = c.maxParticles;
        p->play();
        float t = 0;
        for (const Step& s : c.steps) {
            // Step times count from play(), so only the time since the previous step is run: steps
            // at 0.5 and 1.2 run 0.5 s and then 0.7 s.
            run(s.at - t);
            t = s.at;
            EXPECT_GE(p->particleCount(), s.min) << c.name << " at " << s.at << " s";
            EXPECT_LE(p->particleCount(), s.max) << c.name << " at " << s.at << " s";
        }
        world().destroy(&p->gameObject());
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndLetsParticlesFinish) {
    ParticleSystem* p = make();
    p->rate = 20;
    p->looping = true;
    p->lifetime = {1, 1};
    p->play();
    run(0.5f);
    const int alive = p->particleCount();
    ASSERT_GT(alive, 5);
    p->stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isAlive());
    run(0.1f);
    EXPECT_LE(p->particleCount(), alive) << "no new particles";
    EXPECT_GT(p->particleCount(), 0) << "old ones go on";
    run(1.f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isAlive());

    p->play();
    run(0.5f);
    EXPECT_GT(p->particleCount(), 5);
    p->clear();
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isPlaying()) << "clearing does not stop";
}

// The cycle ends at 0.5 s but its particles live until 1 s, so at 0.75 s emission is over while
// isPlaying still holds, and at 1.25 s both are done. This differs from stop(), after which
// isPlaying is false at once even with particles alive.
TEST_F(ParticleTest, PlayingIsTrueUntilAOneOffCycleAndItsParticlesAreDone) {
    ParticleSystem* p = make();
    p->duration = 0.5f;
    p->bursts = {{0, 3}};
    p->lifetime = {1, 1};
    EXPECT_FALSE(p->isPlaying());
    p->play();
    run(0.75f);
    EXPECT_FALSE(p->isEmitting());
    EXPECT_TRUE(p->isPlaying()) << "its particles still live";
    run(0.5f);
    EXPECT_FALSE(p->isPlaying());
    p->play();
    p->play();  // twice in a frame: one cycle, one burst
    run(0.1f);
    EXPECT_EQ(p->particleCount(), 3);
}

TEST_F(ParticleTest, StopActionDeactivatesAndActivationPlaysAgain) {
    ParticleSystem* p = make();
    p->duration = 0.25f;
    p->bursts = {{0, 5}};
    p->lifetime = {0.5f, 0.5f};
    p->stopAction = engine::ParticleStopAction::Deactivate;
    // Set only now that make() has activated the object, so it takes effect at the later
    // activation; the first run needs the explicit play().
    p->playOnAwake = true;
    p->play();
    // Emission ends here, but the particles live until 0.5 s. The stop action has to wait for
    // them, or a pooled effect would vanish halfway.
    run(0.25f);
    EXPECT_TRUE(p->gameObject().activeSelf());
    run(0.5f);
    EXPECT_FALSE(p->gameObject().activeSelf()) << "back to its pool";
    EXPECT_EQ(p->particleCount(), 0);

    p->gameObject().setActive(true);  // taken from the pool again
    EXPECT_TRUE(p->isPlaying());
    run(0.1f);
    EXPECT_EQ(p->particleCount(), 5);

    // Deactivated from outside: particles go, and no stop action fires later.
    p->gameObject().setActive(false);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
}

// A single particle without speed makes the centre of the bounds its position. It is born with the
// object at x = 1, and the object then jumps to x = 6: a local particle follows to 6, a world one
// is still at 1.
TEST_F(ParticleTest, LocalParticlesRideWithTheObjectWorldOnesStayBehind) {
    for (auto space : {engine::ParticleSpace::Local, engine::ParticleSpace::World}) {
        ParticleSystem* p = make();
        p->simulationSpace = space;
        p->bursts = {{0, 1}};
        p->lifetime = {5, 5};
        p->gameObject().transform().setPosition({1, 1, 0});
        p->play();
        run(0.1f);
        p->gameObject().transform().setPosition({6, 1, 0});
        run(0.1f);
        const float x = p->bounds().center.x;
        EXPECT_NEAR(x, space == engine::ParticleSpace::Local ? 6.f : 1.f, 1e-3f);
        world().destroy(&p->gameObject());
    }
}

// From rest, one second at -10 gives 10 x 1 / 2 = 5 units down; the 0.2 allows for adding up 60
// frame steps. If gravity turned with the object, 90 degrees would move the particle sideways, and
// if the scale of 2 applied it would fall about 10.
TEST_F(ParticleTest, GravityPullsDownTheScreenWhateverTheObjectsTurn) {
    for (float turn : {0.f, 90.f, 180.f}) {
        ParticleSystem* p = make();
        p->gravity = {0, -10};
        p->bursts = {{0, 1}};
        p->lifetime = {5, 5};
        p->gameObject().transform().setLocalEulerAngles({0, 0, turn});
        p->gameObject().transform().setLocalScale({2, 2, 1});
        p->play();
        run(1.f);
        const engine::Vec3 c = p->bounds().center;
        EXPECT_NEAR(c.x, 0.f, 1e-3f) << turn;
        EXPECT_NEAR(c.y, -5.f, 0.2f) << turn << ": about g t^2 / 2 in world units";
        world().destroy(&p->gameObject());
    }
}

TEST_F(ParticleTest, ShapesPlaceParticlesInsideThemAndDirectionsFollowTheFan) {
    ParticleSystem* circle = make();
    circle->shape = engine::ParticleShape::Circle;
    circle->radius = 2;
    ParticleSystem* box = make();
    box->shape = engine::ParticleShape::Box;
    box->boxSize = {4, 1};
    ParticleSystem* fan = make();
    fan->startSpeed = {1, 1};
    fan->angle = 90;
    fan->spread = 60;  // straight up, 30 degrees either way
    // Emitted directly with no frame run in between, so positions and velocities are read as they
    // were at birth.
    for (ParticleSystem* p : {circle, box, fan}) p->emit(200);
    float widest = 0;
    for (const auto& q : circle->particles()) {
        EXPECT_LE(glm::length(q.position), 2.f + 1e-4f);
        widest = std::max(widest, glm::length(q.position));
    }
    // Guards against a shape that bunches up near the centre. Even with radii spread evenly from 0
    // to 2, the chance that all 200 stay below 1.8 is 0.9 to the power 200, less than one in a
    // billion.
    EXPECT_GT(widest, 1.8f) << "the whole disc is used";
    for (const auto& q : box->particles()) {
        EXPECT_LE(std::fabs(q.position.x), 2.f + 1e-4f);
        EXPECT_LE(std::fabs(q.position.y), 0.5f + 1e-4f);
    }
    for (const auto& q : fan->particles()) {
        // The factor turns radians into degrees. The fan lies around 90, far from where atan2
        // jumps between 180 and -180, so plain bounds are enough; the speed of 1 is needed because
        // a zero velocity has no direction.
        const float a = std::atan2(q.velocity.y, q.velocity.x) * 57.29578f;
        EXPECT_GE(a, 60.f - 1e-3f);
        EXPECT_LE(a, 120.f + 1e-3f);
    }
}

// Keeps the particles' order, so comparing two results compares particle by particle.
std::vector<Vec2> positions(const ParticleSystem& p) {
    std::vector<Vec2> v;
    for (const auto& q : p.particles()) v.push_back(q.position);
    return v;
}

TEST(ParticleSeed, SameSeedGivesTheSameParticles) {
    std::vector<Vec2> runs[2];
    engine::World* previous = engine::World::current();
    for (auto& out : runs) {
        // A new world with the same seed on each pass. It is destroyed at the end of the pass,
        // which is why the positions are copied out and the previous world is made current again
        // after the loop.
        engine::World w(nullptr, 7);
        w.makeCurrent();
        auto* p = w.createObject("Fx")->addComponent<ParticleSystem>();
        p->shape = engine::ParticleShape::Circle;
        p->emit(20);
        out = positions(*p);
    }
    if (previous) previous->makeCurrent();
    // Checked first, because two empty runs would also compare equal.
    ASSERT_EQ(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
}

// Both copies come from one inactive original. If they took over its random state as well, they
// would scatter alike and two effects placed together would look the same.
TEST_F(ParticleTest, EachCopyOfATemplateDrawsItsOwnNumbers) {
    ParticleSystem* original = make();
    original->shape = engine::ParticleShape::Circle;
    original->gameObject().setActive(false);
    auto* a = world().instantiate(original->gameObject())->getComponent<ParticleSystem>();
    auto* b = world().instantiate(original->gameObject())->getComponent<ParticleSystem>();
    for (auto* p : {a, b}) {
        p->gameObject().setActive(true);
        p->emit(5);
    }
    EXPECT_NE(positions(*a), positions(*b));
}

// A view one unit high on 100 pixels makes the 0.2 unit square 20 pixels wide, from 40 to 60.
// Pixel 50 is therefore inside it and pixel 70 is background.
TEST_F(ParticleTest, DrawnWithColourOverLife) {
    engine::Screen::of(world()).setSize(100, 100);
    auto* cam = world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* camera = cam->addComponent<engine::Camera>();
    camera->orthographicSize = 0.5f;
    camera->backgroundColor = engine::Color::black();
    ParticleSystem* p = make();
    p->startSize = {0.2f, 0.2f};  // a white square of 0.2 units
    // Both ends of the start colour are the same, so the random pick between them cannot change
    // the expected pixel.
    p->startColor = p->startColor2 = engine::Color(1, 0, 0, 1);
    p->colorOverLife = {engine::Color::white(), engine::Color::white(), engine::Color(1, 1, 1, 0)};
    p->bursts = {{0, 1}};
    p->lifetime = {1, 1};
    p->play();
    auto& render = engine::RenderService::of(world());
    run(0.25f);
    EXPECT_EQ(render.capture().atScreen(50, 50), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(render.capture().atScreen(50, 70), (engine::Rgba8{0, 0, 0, 255}));
    // About 0.95 s into a life of 1 s. With the three colours spread evenly over the life, the
    // fade runs from 0.5 to 1 and leaves about a tenth of the alpha, a red near 25 on black.
    run(0.7f);  // nearly faded out
    EXPECT_LT(render.capture().atScreen(50, 50).r, 50);
}

TEST(ParticleRegistry, SceneDataSetsEveryFieldAndRefusesBadBursts) {
    engine::registerEngineTypes();  // CTest runs each test in a process of its own
    const engine::TypeInfo* t = engine::TypeRegistry::global().find("ParticleSystem");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"sortingLayerName", "sortingOrder", "particleCount", "isPlaying", "bursts", "shape",
                          "simulationSpace", "stopAction", "sizeOverLife", "colorOverLife"})
        EXPECT_NE(t->findField(f), nullptr) << f;
    ParticleSystem p;
    t->findField("bursts")->set(p, engine::Json::parse(R"([{"time": 0.5, "count": 7}])"), nullptr);
    EXPECT_EQ(p.bursts, (std::vector<ParticleBurst>{{0.5f, 7}}));
    t->findField("shape")->set(p, "Box", nullptr);
    EXPECT_EQ(p.shape, engine::ParticleShape::Box);
    t->findField("stopAction")->set(p, "Deactivate", nullptr);
    EXPECT_EQ(p.stopAction, engine::ParticleStopAction::Deactivate);
    // One fault each: a negative time, a count that is not whole, a misspelt key and an entry that
    // is not an object.
    for (const char* bad : {R"([{"time": -1, "count": 2}])", R"([{"time": 0, "count": 1.5}])",
                            R"([{"time": 0, "cuont": 2}])", R"([3])"})
        EXPECT_THROW(t->findField("bursts")->set(p, engine::Json::parse(bad), nullptr), engine::FieldError) << bad;
    // The one burst set earlier is still there, so a value must be checked in full before the
    // field is touched.
    EXPECT_EQ(p.bursts.size(), 1u) << "a refused value leaves the field as it was";
}

}  // namespace
