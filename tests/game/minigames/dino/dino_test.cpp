// Meteorite dodge on a small scene built in code: ground, side walls, the dinosaur, a meteorite
// template, a few shadows and a pool of falling coins. Walking, walls, hits and the freeze,
// meteorites and their shadows, and the falling coin's road to the wallet.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/ui/world_text.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/animate_game_object.hpp"
#include "game/interaction/interaction_fixture.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/dino/clouds_anim.hpp"
#include "game/minigames/dino/coin_drop.hpp"
#include "game/minigames/dino/dino.hpp"
#include "game/minigames/dino/game_controller_pet_meteorite.hpp"
#include "game/minigames/dino/meteorite.hpp"

namespace {

// Runs the meteorite game frame by frame and checks positions, flags, animation names, sounds and
// the saved coin count after chosen stretches of time. Most tests first call build, which wires
// the scene and switches the controller on last, then drive it with touches, a meteorite put on
// the dinosaur or a direct call to SpawnCoins. Expected values follow from the sizes and speeds
// set in build, at 60 frames to the second, so changing a collider or a speed there moves the
// numbers in the tests. Two clocks matter: a hit sets the time scale to 0, and game time then
// stands still while frames keep running.
constexpr float kGround = -4.6f;

// The pointers below stay null until build has run, so helpers such as dinoX, falling and coins
// must not be called before it. The world owns the objects; the fixture just remembers where they
// are.
class DinoTest : public interaction_test::InteractionFixture {
protected:
    /// Builds the scene; `coins` in the wallet before it starts. Spawns are far apart unless a
    /// test asks for more.
    GameControllerPetMeteorite* build(int coins = 0, int shadowCount = 4, float minSpawn = 50, float maxSpawn = 50) {
        world().settings().setInt("coin", coins);
        engine::GameObject* sounds = world().createObject("AudioManager");
        sounds->addComponent<engine::AudioSource>();
        auto* manager = sounds->addComponent<AudioManager>();
        for (const char* tag : {"boing", "collect", "disappear"}) {
            AudioManager::Audio a;
            a.tag = tag;
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = tag;
            clip->samples.assign(2205, 0.1f);
            a.clip = clip;
            manager->audios.push_back(a);
        }
        engine::GameObject* ground = world().createObject("Ground");
        ground->setTag("Respawn");
        // The box is 4 high, so its top lies at kGround - 2.15 + 2, which is -4.75, or 0.15 below
        // kGround. The landing heights expected further down carry that same -0.15.
        ground->transform().setPosition({0, kGround - 2.15f, 0});
        ground->addComponent<engine::BoxCollider2D>()->setSize({60, 4});
        for (float x : {-9.3f, 9.3f}) {
            engine::GameObject* wall = world().createObject(x < 0 ? "WallLeft" : "WallRight");
            wall->setTag("Finish");
            // With a width of 1, the walls' inner edges are at -8.8 and 8.8.
            wall->transform().setPosition({x, 0, 0});
            auto* box = wall->addComponent<engine::BoxCollider2D>();
            box->setSize({1, 30});
            box->setIsTrigger(true);
        }
        shadowLine = world().createObject("ShadowLine");
        shadowLine->transform().setPosition({0, kGround, 0});
        spawnPoint = world().createObject("SpawnPoint");
        spawnPoint->transform().setPosition({-6.8f, 10, 0});
        meteoriteParent = world().createObject("MeteoriteParent");
        flash = world().createObject("Flash")->addComponent<engine::SpriteRenderer>();
        explosionFx = world().createObject("Explosion")->addComponent<engine::ParticleSystem>();
        explosionFx->playOnAwake = false;
        poof = world().createObject("Poof")->addComponent<engine::ParticleSystem>();
        poof->playOnAwake = false;
        counter = world().createObject("Counter");
        counterText = counter->addComponent<engine::WorldText>();
        boom = world().createObject("Boom")->addComponent<engine::AudioSource>();

        engine::GameObject* protos = world().createObject("Prototypes");
        // The parent stays inactive, so the templates do not run while components are added to
        // them. They are switched off themselves as well, so a copy placed under an active parent
        // still has to be activated explicitly.
        protos->setActive(false);
        engine::GameObject* meteor = world().createObject("Meteorite", &protos->transform());
        meteor->setTag("Enemies");
        meteor->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
        auto* circle = meteor->addComponent<engine::CircleCollider2D>();
        circle->setRadius(0.55f);
        circle->setIsTrigger(true);
        meteor->addComponent<Meteorite>()->speed = 6;
        meteor->setActive(false);
        engine::GameObject* coin = world().createObject("Coin", &protos->transform());
        coin->setLayer(2);
        coin->addComponent<engine::Rigidbody2D>()->setFreezeRotation(true);
        auto* coinShape = coin->addComponent<engine::CircleCollider2D>();
        coinShape->setRadius(0.4f);
        coinShape->setIsTrigger(true);
        auto* idle = coin->addComponent<AnimateGameObject>();
        idle->typeAnimation = AnimateGameObject::TypeAnimation::Scale;
        idle->duration = 0.45f;
        idle->scale = 1.15f;
        idle->repeat = idle->infinite = true;
        idle->playInit = false;
        coin->addComponent<CoinDrop>();
        coin->setActive(false);

        engine::GameObject* shadowsParent = world().createObject("Shadows");
        for (int i = 0; i < shadowCount; ++i) {
            engine::GameObject* s = world().createObject("Shadow", &shadowsParent->transform());
            s->addComponent<ShadowFeedBack>()->TimeToScale = 2.4f;
            s->setActive(false);
            shadows.push_back(s);
        }

        engine::GameObject* d = world().createObject("Dino");
        d->setTag("Player");
        d->addComponent<engine::Rigidbody2D>()->setBodyType(engine::RigidbodyType2D::Kinematic);
        auto* box = d->addComponent<engine::BoxCollider2D>();
        box->setSize({1.8f, 2.f});
        // The offset puts the bottom of the box at the dinosaur's own position, so the position is
        // its feet and its head is 2 units higher.
        box->setOffset({0, 1.f});
        box->setIsTrigger(true);
        engine::GameObject* spine = world().createObject("Spine", &d->transform());
        skeleton = spine->addComponent<engine::SkeletonAnimation>();
        spine->setActive(false);
        dino = d->addComponent<Dino>();
        dino->spineDino = skeleton;
        dino->speed = 6;
        d->setActive(false);

        engine::GameObject* g = world().createObject("GameController");
        // The controller is kept off until each field below is assigned, because switching it on
        // starts the game with whatever it finds in them.
        g->setActive(false);
        pool = g->addComponent<ObjectPooling>();
        pool->pools = {{"coin", coin, 3}};
        handler = g->addComponent<TouchHandler>();
        c = g->addComponent<GameControllerPetMeteorite>();
        c->textCountCoins = counterText;
        c->ShadowsPooling.assign(shadows.begin(), shadows.end());
        c->ShadowPosY = &shadowLine->transform();
        c->PoofParticle = poof;
        c->FeddbackRed = flash;
        c->dino = dino;
        c->meteorite = meteor;
        c->meteoriteParent = &meteoriteParent->transform();
        c->point = &spawnPoint->transform();
        c->explosionParticles = explosionFx;
        c->explosion = boom;
        // Equal minimum and maximum make the interval between meteorites fixed. With the default
        // of 50 seconds, a test sees just the first one, which falls at once.
        c->MinSpawnTime = minSpawn;
        c->MaxSpawnTime = maxSpawn;
        g->setActive(true);
        return c;
    }

    // Adding 0.5 before the cast rounds to the nearest frame, so a product that comes out slightly
    // below a whole number does not lose a frame: 2.95 s gives 177 frames.
    void seconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }
    /// A finger held at a world point, one frame at a time.
    void hold(engine::Vec2 at, float s) {
        down(0, at);
        for (int i = 0, n = static_cast<int>(s * 60.f + 0.5f); i < n; ++i) frames(1);
    }
    float dinoX() const { return dino->transform().position().x; }
    const std::string& anim() const { return skeleton->currentAnimation(); }
    // Keeps the order of the controller's list, so while that list is still growing the last entry
    // is the newest meteorite.
    std::vector<Meteorite*> falling() const {
        std::vector<Meteorite*> out;
        for (const auto& m : c->Meteorites)
            if (m && m->gameObject().activeSelf()) out.push_back(m.get());
        return out;
    }
    // Returns the pool's copies whether active or not; callers check activeSelf to find the one in
    // play.
    std::vector<CoinDrop*> coins() {
        std::vector<CoinDrop*> out;
        for (const auto& g : pool->poolDictionary["coin"]) out.push_back(g->getComponent<CoinDrop>());
        return out;
    }
    /// Drops a meteorite just above the dinosaur's head.
    Meteorite* meteoriteOnTheDino() {
        engine::GameObject* m = world().instantiate(*c->meteorite, &meteoriteParent->transform());
        // The centre is at -3.1, already inside the dinosaur's box, which reaches from about -4.59
        // to -2.59. Contact therefore comes within a frame or two, without waiting for a fall.
        m->transform().setPosition({dinoX(), kGround + 1.5f, 0});
        auto* meteorite = m->getComponent<Meteorite>();
        // This copy bypasses the controller's spawner, so it gets its sound and particles by hand,
        // and it has no shadow.
        meteorite->explosion = boom;
        meteorite->explosionParticles = explosionFx;
        m->setActive(true);
        return meteorite;
    }
    /// Runs frames until the dinosaur can be hurt (the protection after appearing).
    void untilVulnerable() {
        frames(2);  // the dinosaur's own first run comes a frame after the controller's
        // The limit of 600 frames, 10 seconds, turns a protection that never ends into a failed
        // assertion instead of an endless loop.
        for (int i = 0; i < 600 && !dino->CanGetDMG; ++i) frames(1);
        ASSERT_TRUE(dino->CanGetDMG);
    }

    GameControllerPetMeteorite* c = nullptr;
    Dino* dino = nullptr;
    engine::SkeletonAnimation* skeleton = nullptr;
    ObjectPooling* pool = nullptr;
    TouchHandler* handler = nullptr;
    engine::GameObject* shadowLine = nullptr;
    engine::GameObject* spawnPoint = nullptr;
    engine::GameObject* meteoriteParent = nullptr;
    engine::GameObject* counter = nullptr;
    engine::WorldText* counterText = nullptr;
    engine::SpriteRenderer* flash = nullptr;
    engine::ParticleSystem* explosionFx = nullptr;
    engine::ParticleSystem* poof = nullptr;
    engine::AudioSource* boom = nullptr;
    std::vector<engine::GameObject*> shadows;
};

TEST_F(DinoTest, TheGameStartsOnceWithTheDinosaurOnTheGroundAndTheWalletOnTheCounter) {
    build(41);
    frames(2);
    EXPECT_TRUE(c->Playing);
    EXPECT_EQ(GameControllerPetMeteorite::instance.get(), c);
    EXPECT_EQ(c->currentDino.get(), dino);
    EXPECT_TRUE(dino->gameObject().activeSelf());
    EXPECT_TRUE(skeleton->gameObject().activeSelf());
    EXPECT_NEAR(dino->transform().position().y, -4.59f, 1e-4f);
    EXPECT_FLOAT_EQ(flash->color.a, 0.f);
    EXPECT_EQ(counterText->text(), "41");
    EXPECT_EQ(anim(), "idle");
    EXPECT_FALSE(dino->CanGetDMG);  // immune while it appears

    // A second start changes nothing: no second dinosaur puff, no second spawner.
    seconds(0.5f);
    // A spawner drops its first meteorite at once, so a second spawner started by Init would show
    // up as a higher count within the 0.2 s that follow, long before the 50 s interval could add
    // one.
    const std::size_t meteorites = falling().size();
    c->Init();
    seconds(0.2f);
    EXPECT_EQ(falling().size(), meteorites);
    EXPECT_NEAR(dino->transform().position().y, -4.59f, 1e-4f);
}

TEST_F(DinoTest, ATouchPicksTheDirectionByTheHalfOfTheScreenAndLiftingStops) {
    build();
    frames(1);
    // The order of the cases matters, because the middle-line cases inherit goRight from the touch
    // before them: false after the touch at -3, true after the touch at 4.
    struct Case {
        float x;
        bool canMove, goRight;
    };
    // The direction is kept when a touch lands exactly on the middle line.
    for (const Case k : {Case{-3, true, false}, Case{0, false, false}, Case{4, true, true}, Case{0, false, true}}) {
        down(0, {k.x, 0});
        frames(1);
        EXPECT_EQ(dino->canMove, k.canMove) << k.x;
        EXPECT_EQ(dino->goRight, k.goRight) << k.x;
        up(0, {k.x, 0});
        frames(1);
        EXPECT_FALSE(dino->canMove);
        EXPECT_EQ(anim(), "idle");
    }
}

TEST_F(DinoTest, AHeldFingerWalksTheDinosaurAndFacesItThatWay) {
    build();
    frames(1);
    hold({5, 0}, 0.5f);
    // Speed 6 for half a second is 3 units. One frame of walking is 0.1, so the tolerance allows
    // for a single frame gained or lost at the start.
    EXPECT_NEAR(dinoX(), 6 * 0.5f, 0.12f);
    EXPECT_EQ(anim(), "walking");
    EXPECT_FLOAT_EQ(skeleton->timeScale, 1.25f);
    // A turn of 180 degrees about y means facing right, and 0 means facing left.
    EXPECT_NEAR(dino->transform().eulerAngles().y, 180, 1e-3f);

    // The same finger slides across without lifting, so the direction has to follow the move and
    // not just the first touch. One second at speed 6 takes the dinosaur from 3 to -3.
    move(0, {-5, 0});
    seconds(1.f);
    EXPECT_NEAR(dinoX(), 3 - 6, 0.15f);
    EXPECT_NEAR(dino->transform().eulerAngles().y, 0, 1e-3f);

    // A touch on the middle line stops it but leaves the walk playing.
    move(0, {0, 0});
    frames(2);
    const float x = dinoX();
    frames(10);
    EXPECT_FLOAT_EQ(dinoX(), x);
    EXPECT_EQ(anim(), "walking");
    up(0, {0, 0});
    frames(1);
    EXPECT_EQ(anim(), "idle");
    EXPECT_FLOAT_EQ(skeleton->timeScale, 1.f);
}

TEST_F(DinoTest, AWallStopsTheDinosaurInIdleUntilTheOtherHalfIsTouched) {
    build();
    frames(1);
    hold({-5, 0}, 2.5f);  // 15 units of walking: far beyond the left wall's inner edge at -8.8
    const float stopped = dinoX();
    // The box is 1.8 wide, so its left side meets the wall when the centre is 0.9 from the edge,
    // at -7.9. The dinosaur advances 0.1 a frame and may step slightly into the wall before the
    // contact is noticed, hence the tolerance.
    EXPECT_NEAR(stopped, -8.8f + 0.9f, 0.15f);
    // The flag tells whether the way left is open. It goes false at the wall and comes back once
    // the dinosaur has walked clear, as the end of this test checks.
    EXPECT_FALSE(dino->left);
    EXPECT_EQ(anim(), "idle");
    EXPECT_TRUE(dino->canMove);  // the finger still asks
    seconds(0.5f);
    EXPECT_FLOAT_EQ(dinoX(), stopped);

    move(0, {5, 0});
    frames(2);
    EXPECT_GT(dinoX(), stopped);
    EXPECT_EQ(anim(), "walking");
    seconds(0.5f);
    EXPECT_TRUE(dino->left);
}

TEST_F(DinoTest, AHitFreezesGameTimeForATenthOfARealSecondThenStunsAndProtects) {
    build();
    untilVulnerable();
    // This finger is never lifted in the test. That lets the later checks show that a stunned
    // dinosaur ignores it and that walking resumes without a new touch.
    hold({5, 0}, 0.1f);
    Meteorite* m = meteoriteOnTheDino();
    const float before = world().time().time();
    frames(2);
    ASSERT_FALSE(dino->alive);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
    EXPECT_NEAR(flash->color.a, 0.1f, 1e-4f);
    EXPECT_LT(skeleton->color.g, 0.5f);  // tinted red
    const float x = dinoX();
    const float frozenAt = world().time().time();
    // Five frames have run since the meteorite appeared, about 0.083 s, so the 0.1 s freeze cannot
    // have ended yet.
    frames(3);  // under 0.1 s of real time: nothing moves
    EXPECT_FLOAT_EQ(world().time().time(), frozenAt);
    EXPECT_FLOAT_EQ(dinoX(), x);
    EXPECT_LT(frozenAt - before, 0.05f);
    // Together with the three frames before, this makes 7 frames or 0.117 s, just past the freeze.
    // It can end at all because it is timed in real seconds; game time is standing still.
    frames(4);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    EXPECT_FLOAT_EQ(flash->color.a, 0.f);
    EXPECT_FLOAT_EQ(skeleton->color.g, 1.f);

    seconds(0.15f);  // squashed, then stunned: touches are off, the collider too
    EXPECT_EQ(anim(), "flattened");
    EXPECT_NEAR(skeleton->transform().localScale().y, 0.4f, 1e-3f);
    EXPECT_FALSE(handler->enabled());
    EXPECT_FALSE(dino->Col->enabled());
    EXPECT_FLOAT_EQ(dinoX(), x);  // the finger is still down, but nothing walks

    int stunned = 0;  // eight blinks, 0.25 s, 0.1 s
    // The limit of 300 frames keeps a stun that never ends from hanging the run.
    while (!dino->alive && stunned < 300) {
        frames(1);
        ++stunned;
    }
    // The sum comes to 1.88 s, about 113 frames, and the tolerance is 3 frames either way.
    EXPECT_NEAR(stunned / 60.f, 1.95f + 0.1f - 0.17f, 0.05f);  // 0.17 s have passed since the freeze
    EXPECT_TRUE(handler->enabled());
    EXPECT_TRUE(dino->Col->enabled());
    EXPECT_EQ(anim(), "idle");
    EXPECT_NEAR(skeleton->transform().localScale().y, 1.f, 1e-3f);  // it stands up again
    // Getting up starts a new spell of protection, so a second meteorite cannot stun the dinosaur
    // again at once. It has run out 2 seconds later.
    EXPECT_FALSE(dino->CanGetDMG);
    frames(2);  // the held finger walks it on at once
    EXPECT_GT(dinoX(), x);
    seconds(2.f);
    EXPECT_TRUE(dino->CanGetDMG);
}

TEST_F(DinoTest, AMeteoriteThroughAProtectedDinosaurExplodesOnTheGround) {
    build();
    frames(2);
    ASSERT_FALSE(dino->CanGetDMG);
    Meteorite* m = meteoriteOnTheDino();
    seconds(0.1f);
    EXPECT_TRUE(dino->alive);
    EXPECT_TRUE(m->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    // From -3.1 the meteorite has 1.1 units to fall before its edge reaches the ground, about 0.18
    // s at speed 6, so by now it has landed with time to spare.
    seconds(0.5f);
    EXPECT_FALSE(m->gameObject().activeSelf());
    // The centre at landing is the ground's top, kGround - 0.15, plus the radius of 0.55, which
    // gives -4.2. A frame of falling is 0.1, so the tolerance covers two frames.
    EXPECT_NEAR(explosionFx->transform().position().y, kGround + 0.55f - 0.15f, 0.2f);
    // The volume is checked as a range, from 0.25 to 0.4, and not as one fixed value.
    EXPECT_GE(boom->volume(), 0.25f);
    EXPECT_LE(boom->volume(), 0.4f);
}

TEST_F(DinoTest, LeavingDuringTheFreezeGivesGameTimeBack) {
    build();
    untilVulnerable();
    meteoriteOnTheDino();
    frames(2);
    ASSERT_FLOAT_EQ(world().time().timeScale(), 0.f);
    world().destroy(&dino->gameObject());
    // Only three frames, 0.05 s, have passed since the meteorite appeared. The 0.1 s freeze could
    // not have run out by itself, so the time scale must have been restored because the dinosaur
    // was destroyed.
    frames(1);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
}

TEST_F(DinoTest, MeteoritesFallAtOnceWithAShadowAndThePoolGrowsWhenAllAreInUse) {
    build(0, 2, 0.5f, 0.5f);
    frames(2);
    ASSERT_EQ(falling().size(), 1u);  // the first one at the end of the first frame
    Meteorite* first = falling().front();
    ASSERT_TRUE(first->shadow);
    EXPECT_FLOAT_EQ(first->shadow->transform().position().x, first->transform().position().x);
    EXPECT_FLOAT_EQ(first->shadow->transform().position().y, kGround);
    // At speed 6 one frame of falling is 0.1, so a height of 9.9 shows the meteorite has moved for
    // exactly one frame.
    EXPECT_NEAR(first->transform().position().y, 10 - 6.f / 60, 1e-3f);
    // Meteorites start at about 0, 0.5 and 1 s. A fall from 10 to the landing height of -4.2 takes
    // about 2.37 s, so none has landed yet and three are in the air.
    seconds(1.1f);
    // Three at once, two shadows: the third falls without one.
    ASSERT_EQ(falling().size(), 3u);
    EXPECT_EQ(c->Meteorites.size(), 3u);
    EXPECT_FALSE(falling().back()->shadow);
    for (Meteorite* m : falling()) {
        // The range mirrors the spawn point's x of -6.8 to the other side.
        EXPECT_GE(m->transform().position().x, -6.8f);
        EXPECT_LE(m->transform().position().x, 6.8f);
    }
    // Landed ones are reused; the list does not grow past what falls at once.
    seconds(6.f);
    // A fall of 2.37 s with a new meteorite every 0.5 s keeps about five in the air at once, so a
    // limit of 6 leaves room for one more. Without reuse the 7 seconds would have needed about
    // fifteen.
    EXPECT_LE(c->Meteorites.size(), 6u);
    // Equal counts show that the objects under the parent are the ones in the list, with none
    // created and then lost track of.
    EXPECT_EQ(meteoriteParent->transform().childCount(), static_cast<int>(c->Meteorites.size()));
}

TEST_F(DinoTest, AShadowGrowsFromAQuarterToFullSizeAndGoesBack) {
    build();
    frames(2);
    Meteorite* m = falling().front();
    ShadowFeedBack* s = m->shadow.get();
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->transform().localScale().x, 0.25f, 0.02f);
    seconds(1.2f);
    EXPECT_GT(s->transform().localScale().x, 0.5f);
    EXPECT_LT(s->transform().localScale().x, 1.25f);
    // The meteorite lands before the shadow is full size and takes it away.
    seconds(1.3f);
    EXPECT_FALSE(m->gameObject().activeSelf());
    EXPECT_FALSE(s->gameObject().activeSelf());
    // On its own, a shadow ends after TimeToScale at full size.
    s->gameObject().setActive(true);
    // Activating the shadow again starts its growth from the beginning. At 2.35 s it is nearly
    // full size and still there; the next 0.1 s carries it past the 2.4 s at which it switches
    // itself off.
    seconds(2.35f);
    EXPECT_NEAR(s->transform().localScale().x, 1.25f, 0.03f);
    seconds(0.1f);
    EXPECT_FALSE(s->gameObject().activeSelf());
}

TEST_F(DinoTest, TheFirstCoinFallsThreeSecondsAfterTheStart) {
    build();
    seconds(2.95f);
    for (CoinDrop* coin : coins()) EXPECT_FALSE(coin->gameObject().activeSelf());
    seconds(0.1f);
    int active = 0;
    for (CoinDrop* coin : coins())
        if (coin->gameObject().activeSelf()) {
            ++active;
            // The coin starts at the spawn point's height of 10 and has had at most a few frames
            // to fall.
            EXPECT_NEAR(coin->transform().position().y, 10, 0.2f);
            EXPECT_FLOAT_EQ(coin->rb->gravityScale(), 2.f);
        }
    EXPECT_EQ(active, 1);
}

TEST_F(DinoTest, ALandedCoinHopsAndVanishesThreeSecondsAfterItsFirstLanding) {
    build(7);
    frames(1);
    // Calling the spawner directly avoids the 3 s wait for the controller's own first coin. At x =
    // -6 the coin stays out of reach of the dinosaur standing at 0, so the wallet must still hold
    // 7 at the end.
    c->SpawnCoins({-6, 0, 0});
    CoinDrop* coin = nullptr;
    for (CoinDrop* d : coins())
        if (d->gameObject().activeSelf()) coin = d;
    ASSERT_TRUE(coin);
    const int boings = world().counters().get("sound:boing");
    float landedAt = -1;
    for (int i = 0; i < 240 && landedAt < 0; ++i) {
        frames(1);
        // Gravity is switched off when the coin first touches the ground, so a scale of 0 marks
        // the moment of landing.
        if (coin->rb->gravityScale() == 0) landedAt = world().time().time();
    }
    ASSERT_GT(landedAt, 0);
    EXPECT_EQ(world().counters().get("sound:boing"), boings + 1);
    seconds(0.55f);  // the hop is over: a second boing, and it lies on the ground
    EXPECT_EQ(world().counters().get("sound:boing"), boings + 2);
    EXPECT_NEAR(coin->transform().position().y, kGround - 0.15f + 0.4f - 0.25f, 0.3f);
    // The hop may carry the coin sideways, so its x is only bounded, to 3 units either side of
    // where it was dropped.
    EXPECT_GE(coin->transform().position().x, -9.f);
    EXPECT_LE(coin->transform().position().x, -3.f);
    while (coin->gameObject().activeSelf() && world().time().time() < landedAt + 5) frames(1);
    // The time runs from the first landing, hop included. If it were counted from the end of the
    // hop, the coin would stay about half a second longer and miss the tolerance of 0.04 s.
    EXPECT_NEAR(world().time().time() - landedAt, 3.f, 0.04f);
    EXPECT_EQ(world().settings().getInt("coin"), 7);
}

TEST_F(DinoTest, TheDinosaurCollectsACoinInTheAirOrOnTheGroundButNotALostOne) {
    build(7);
    frames(1);
    // In the air, right above its head.
    c->SpawnCoins({0, kGround + 2.4f, 0});
    frames(3);
    EXPECT_EQ(world().settings().getInt("coin"), 8);
    EXPECT_EQ(counterText->text(), "8");
    for (CoinDrop* d : coins()) EXPECT_FALSE(d->gameObject().activeSelf());

    // On the ground, reached two seconds after it landed.
    c->SpawnCoins({-6, kGround + 1, 0});
    seconds(2.f);
    CoinDrop* lying = nullptr;
    for (CoinDrop* d : coins())
        if (d->gameObject().activeSelf()) lying = d;
    ASSERT_TRUE(lying);
    dino->transform().setPosition({lying->transform().position().x, -4.59f, 0});
    frames(2);
    EXPECT_FALSE(lying->gameObject().activeSelf());
    EXPECT_EQ(world().settings().getInt("coin"), 9);

    // Reached after it vanished: gone, no coin.
    dino->transform().setPosition({0, -4.59f, 0});
    c->SpawnCoins({-6, kGround + 1, 0});
    // Four seconds cover the short fall and the 3 s the coin lies there, so it has vanished before
    // the dinosaur arrives.
    seconds(4.f);
    dino->transform().setPosition({-6, -4.59f, 0});
    seconds(1.f);
    EXPECT_EQ(world().settings().getInt("coin"), 9);
}

TEST_F(DinoTest, ACoinTakenMidHopFallsStraightWhenItComesBack) {
    build();
    frames(1);
    c->SpawnCoins({-6, kGround + 1, 0});
    CoinDrop* coin = nullptr;
    for (CoinDrop* d : coins())
        if (d->gameObject().activeSelf()) coin = d;
    ASSERT_TRUE(coin);
    while (coin->rb->gravityScale() != 0) frames(1);
    frames(5);  // hopping
    // Five frames are well inside the hop of about half a second, so the coin is switched off
    // while the hop is still moving it. Switching off has to end that motion, or it would go on
    // pulling the coin after it returns.
    coin->gameObject().setActive(false);
    coin->transform().setPosition({4, 3, 0});
    coin->gameObject().setActive(true);
    seconds(0.3f);
    // Exact equality is meant: any remainder of the old hop would shift x away from 4. Falling
    // below 3 shows that gravity is back on too.
    EXPECT_FLOAT_EQ(coin->transform().position().x, 4.f);
    EXPECT_LT(coin->transform().position().y, 3.f);
}

TEST_F(DinoTest, CloudsDriftToTheirMarkAndStartOver) {
    engine::GameObject* mark = world().createObject("Mark");
    mark->transform().setPosition({-26, 0, 0});
    engine::GameObject* cloud = world().createObject("Cloud");
    // The cloud is off while its mark and time are set, so the drift starts with both in place.
    cloud->setActive(false);
    auto* clouds = cloud->addComponent<MgDino::CloudsAnim>();
    clouds->PosToMoveX = &mark->transform();
    clouds->TimeToMove = 2;
    cloud->setActive(true);
    seconds(1.f);
    // The way from 0 to -26 in 2 s is 13 units a second, so one second brings the cloud to the
    // halfway point.
    EXPECT_NEAR(cloud->transform().position().x, -13, 0.3f);  // linear
    seconds(1.5f);
    // After 2.5 s in total the cloud has finished one pass of 2 s and is 0.5 s into the next,
    // which is 6.5 units from the start.
    EXPECT_NEAR(cloud->transform().position().x, -6.5f, 0.3f);  // over again from the start
    cloud->setActive(false);
    // Switching the cloud off must also end its endless tween, or the tween would keep moving the
    // transform of an inactive object.
    EXPECT_FALSE(engine::tween::isTweening(&cloud->transform(), true));
}

}  // namespace
