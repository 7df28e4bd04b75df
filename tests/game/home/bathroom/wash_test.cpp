// Bathroom washing: mud growing on a dirty pet, wash elements rubbed away by the right tool, the
// pet's cheers and the clean save, and the tools dragged by a finger.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/home/bathroom/game_controller_pet_bathroom.hpp"
#include "game/home/bathroom/wash_item.hpp"
#include "game/home/bathroom/wash_object_pooling.hpp"
#include "../../interaction/interaction_fixture.hpp"
#include "../pet/pet_test_support.hpp"

using namespace engine;
using Type = WashElement::WashType;

namespace {

class WashTest : public interaction_test::InteractionFixture {
protected:
    WashTest() {
        WashItem::mudComplete = WashItem::soapComplete = WashItem::waterComplete = false;
        WashObjectPooling::washObjectPooling = nullptr;
        WashElement::resetActiveLists();
        Physics2D::setGravity(world(), {0, 0});
        TouchHandlerExtended::Init();
        pet_test::makeSounds(world());
        held = world().createObject("Held");
    }

    /// The bathroom: its controller and pool (mud, two soaps, water) under `room`.
    void makeBathroom(int mud = 20, int soap = 20, bool roomActive = true) {
        room = world().createObject("RoomBathroom");
        room->setActive(roomActive);
        room->addComponent<GameControllerPetBathroom>();
        GameObject* protos = world().createObject("Prototypes", &room->transform());
        protos->setActive(false);
        GameObject* poolObject = world().createObject("WashPool", &room->transform());
        auto proto = [&](const char* name, Type type, float radius) {
            GameObject* g = world().createObject(name, &protos->transform());
            auto* c = g->addComponent<CircleCollider2D>();
            c->setRadius(radius);
            c->setIsTrigger(true);
            auto* e = g->addComponent<WashElement>();
            e->washType = type;
            e->startParent = &poolObject->transform();
            return g;
        };
        pool = poolObject->addComponent<WashObjectPooling>();
        pool->objectParent = &poolObject->transform();
        pool->pools = {{"Mud", proto("Mud", Type::Mud, 0.3f), mud},
                       {"Soap1", proto("Soap1", Type::Soap, 0.25f), soap},
                       {"Soap2", proto("Soap2", Type::Soap, 0.25f), soap},
                       {"Water", proto("Water", Type::Water, 0.2f), soap}};
    }

    /// The pet at the origin: a kinematic body tagged "NPC" with a box of `size` over it, the mud
    /// area from (-1, 3.5) to (1, 0.5) and two completion effects.
    void makePet(Vec2 size = {3, 4}, float loseValue = 0.f) {
        pet_test::PetParts parts = pet_test::makePet(world(), loseValue, [&](pet_test::PetParts& p) {
            GameObject& g = p.pet->gameObject();
            g.addComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Kinematic);
            auto* box = g.addComponent<BoxCollider2D>();
            box->setSize(size);
            box->setOffset({0, 2});
            box->setIsTrigger(true);
            GameObject* wash = world().createObject("Wash", &g.transform());
            GameObject* a = world().createObject("A", &g.transform());
            a->transform().setLocalPosition({-1, 3.5f, 0});
            GameObject* b = world().createObject("B", &g.transform());
            b->transform().setLocalPosition({1, 0.5f, 0});
            for (int i = 0; i < 2; ++i) {
                auto* ps = world().createObject("Complete", &g.transform())->addComponent<ParticleSystem>();
                ps->playOnAwake = false;
                ps->sprite = "";
                completeFx.push_back(ps);
                p.pet->particleOnComplete.emplace_back(ps);
            }
            p.pet->vertexA = &a->transform();
            p.pet->vertexB = &b->transform();
            p.pet->ParentObjs = &wash->transform();
        });
        pet = parts.pet;
        skeleton = parts.skeleton;
    }

    /// A tool resting at `at` on a stand of its own, picked up by a 1x1 trigger box.
    WashItem* makeTool(WashItem::ItemType type, const char* tag, Vec2 at) {
        GameObject* stand = world().createObject(std::string(tag) + "Stand");
        stand->transform().setPosition({at.x, at.y, 0});
        GameObject* g = world().createObject(tag, &stand->transform());
        g->setTag(tag);
        auto* box = g->addComponent<BoxCollider2D>();
        box->setIsTrigger(true);
        GameObject* origin = world().createObject("Origin", &g->transform());
        auto* w = g->addComponent<WashItem>();
        w->itemType = type;
        w->moveParent = &held->transform();
        w->spawnOrigin = &origin->transform();
        w->ParentSpine = pet->ParentObjs;
        return w;
    }

    /// An element of the pool placed at a world point on the pet.
    WashElement* place(const char* tag, Vec2 at) {
        GameObject* g = pool->GetObjPool(tag);
        EXPECT_NE(g, nullptr);
        g->transform().setPosition({at.x, at.y, -1});
        g->transform().setParent(pet->ParentObjs.get(), true);
        g->setActive(true);
        return g->getComponent<WashElement>();
    }

    int count(Type t) { return WashElement::activeCount(t); }
    int played(const std::string& tag) { return world().counters().get("sound:" + tag); }
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }

    /// A trigger box tagged `tag` with no body of its own, laid over a point.
    GameObject* rubber(const char* tag, Vec2 at) {
        GameObject* g = world().createObject("Rubber");
        g->setTag(tag);
        g->transform().setPosition({at.x, at.y, 0});
        g->addComponent<BoxCollider2D>()->setIsTrigger(true);
        return g;
    }

    GameObject* held = nullptr;
    GameObject* room = nullptr;
    WashObjectPooling* pool = nullptr;
    Pet* pet = nullptr;
    SkeletonAnimation* skeleton = nullptr;
    std::vector<ParticleSystem*> completeFx;
};

}  // namespace

TEST_F(WashTest, MudGrowsOnlyOnThePetOnePatchAFrameUntilFifteen) {
    makeBathroom();
    pet_test::storeNeeds(world(), 100, 100, 100, 100, 5);
    makePet({1, 4});  // half the mud area misses this narrow pet: those points are retried
    frames(1);
    EXPECT_EQ(count(Type::Mud), 0);  // the spawning waits a frame first
    frames(8);
    EXPECT_LE(count(Type::Mud), 10);  // at most two tries in its first frame, then one a frame
    frames(80);
    EXPECT_EQ(count(Type::Mud), 15);
    EXPECT_EQ(pet->mudPlaced, 15);
    EXPECT_EQ(pet->mudSpawnStarts, 1);
    for (const auto& m : WashElement::mudsActive) {
        const Vec3 p = m->transform().position();
        EXPECT_LE(std::fabs(p.x), 0.5f);
        EXPECT_GE(p.y, 0.5f);
        EXPECT_LE(p.y, 3.5f);
        EXPECT_FLOAT_EQ(p.z, -1.f);
        EXPECT_EQ(m->transform().parent(), pet->ParentObjs.get());
    }
}

TEST_F(WashTest, APoolShortOfMudEndsTheSpawningEarly) {
    makeBathroom(4);
    pet_test::storeNeeds(world(), 100, 100, 100, 100, 5);
    makePet();
    frames(60);
    EXPECT_EQ(count(Type::Mud), 4);
    EXPECT_EQ(pet->mudPlaced, 4);
    EXPECT_EQ(pool->GetObjPool("Mud"), nullptr);
}

TEST_F(WashTest, OnlyTheRightToolRubsAndAPatchGoesAfterItsOwnContactTime) {
    makeBathroom();
    makePet();
    frames(2);
    WashElement* mud = place("Mud", {0, 2});
    run(0.2f);  // grown in
    const Vec3 grown = mud->transform().localScale();
    const float contact = mud->timeLeft;
    EXPECT_GE(contact, 0.5f);
    EXPECT_LE(contact, 1.5f);

    for (const char* wrong : {"Finish", "Towel", "Untagged"}) {
        GameObject* r = rubber(wrong, {0, 2});
        run(2.f);
        EXPECT_TRUE(mud->isActive) << wrong;
        EXPECT_EQ(mud->transform().localScale(), grown) << wrong;
        world().destroy(r);
        frames(1);
    }

    rubber("Respawn", {0, 2});
    run(contact - 0.06f);
    EXPECT_TRUE(mud->isActive);
    EXPECT_EQ(mud->gameObject().layer(), Physics2D::kIgnoreRaycastLayer);
    EXPECT_LT(mud->transform().localScale().x, grown.x);  // shrinking while rubbed
    run(0.1f);
    EXPECT_FALSE(mud->isActive);
    EXPECT_EQ(played("cleanMud"), 1);
    EXPECT_TRUE(mud->gameObject().activeSelf());  // fading out
    run(0.45f);
    EXPECT_FALSE(mud->gameObject().activeSelf());
    EXPECT_EQ(mud->transform().parent(), &pool->transform());
    EXPECT_EQ(count(Type::Mud), 0);
}

TEST_F(WashTest, TheLastOfEachKindCheersTheSoapMakesThePetCleanAndEveryDropCheers) {
    makeBathroom();
    pet_test::storeNeeds(world(), 100, 100, 100, 100, 5);
    makePet({3, 4});
    frames(40);  // mud spawning takes some of the pool; connect and let it finish
    ASSERT_EQ(count(Type::Mud), 15);
    bool finished = false;
    int finishedCalls = 0;
    pet->finishWashCallback = Pet::FinishWashCallback([&] {
        finished = true;
        ++finishedCalls;
    });

    // Soap rinsed off while mud is still there: clean all the same, and saved.
    WashElement* soap = place("Soap1", {0.5f, 1.5f});
    frames(1);
    soap->gameObject().setActive(false);
    EXPECT_EQ(Pet::dirty, 100);
    EXPECT_EQ(world().settings().getFloat("dirty-pet", -1), 100);
    EXPECT_EQ(played("complete"), 1);
    EXPECT_TRUE(completeFx[1]->isPlaying());
    EXPECT_EQ(skeleton->currentAnimation(), "happy");
    EXPECT_FALSE(WashItem::mudComplete);

    // Mud: only the last patch counts.
    std::vector<WashElement*> muds;
    for (const auto& m : WashElement::mudsActive) muds.push_back(m.get());
    for (std::size_t i = 0; i + 1 < muds.size(); ++i) muds[i]->gameObject().setActive(false);
    EXPECT_FALSE(WashItem::mudComplete);
    EXPECT_EQ(played("complete"), 1);
    muds.back()->gameObject().setActive(false);
    EXPECT_TRUE(WashItem::mudComplete);
    EXPECT_EQ(played("complete"), 2);
    EXPECT_TRUE(completeFx[0]->isPlaying());

    // Water: every drop cheers, the last one finishes the wash.
    run(3.f);  // the cheers are over
    WashElement* d1 = place("Water", {0, 1});
    WashElement* d2 = place("Water", {0.5f, 1});
    frames(1);
    d1->gameObject().setActive(false);
    EXPECT_FALSE(finished);
    EXPECT_EQ(skeleton->currentAnimation(), "happy");
    d2->gameObject().setActive(false);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(played("complete"), 3);
}

TEST_F(WashTest, AnInactivePetIgnoresElementsThatGo) {
    makeBathroom();
    makePet();
    frames(2);
    WashElement* soap = place("Soap2", {0, 1});
    Pet::dirty = 5;
    pet->gameObject().setActive(false);  // its soap goes with it
    EXPECT_FALSE(soap->gameObject().activeInHierarchy());
    EXPECT_EQ(count(Type::Soap), 0);
    EXPECT_EQ(Pet::dirty, 5);
    EXPECT_EQ(played("complete"), 0);
}

TEST_F(WashTest, LeavingTheHomeMidWashNeitherCleansNorSaves) {
    makeBathroom();
    makePet();
    frames(2);
    place("Soap1", {0, 1});
    Pet::dirty = 5;
    world().clear();  // the scene is torn down, as on the way to a minigame
    EXPECT_EQ(Pet::dirty, 5);
    EXPECT_EQ(world().settings().getFloat("dirty-pet", -1), -1);
}

TEST_F(WashTest, ABathroomThatWakesLateStillCountsTheMudOnThePet) {
    makeBathroom(20, 20, /*roomActive=*/false);  // hidden in the carousel at the start
    pet_test::storeNeeds(world(), 100, 100, 100, 100, 5);
    makePet();
    frames(40);
    ASSERT_EQ(count(Type::Mud), 15);
    room->setActive(true);  // the controller wakes now and starts its lists afresh
    EXPECT_EQ(count(Type::Mud), 15);
    std::vector<WashElement*> muds;
    for (const auto& m : WashElement::mudsActive) muds.push_back(m.get());
    for (WashElement* m : muds) m->gameObject().setActive(false);
    EXPECT_TRUE(WashItem::mudComplete);  // the pool was connected although it woke late
}

TEST_F(WashTest, SpongeLeavesSoapOnlyWhileMovedOverThePetAndRaisesHealth) {
    makeBathroom();
    makePet({3, 4}, /*loseValue=*/1.f);
    WashItem* sponge = makeTool(WashItem::ItemType::Sponge, "Respawn", {-5, -3});
    frames(2);
    Pet::health = 50;

    down(1, {-5, -3});
    frames(1);
    ASSERT_TRUE(sponge->isTouch());
    EXPECT_EQ(sponge->transform().parent(), &held->transform());
    EXPECT_EQ(sponge->gameObject().layer(), Physics2D::kIgnoreRaycastLayer);
    EXPECT_EQ(played("drag"), 1);

    // Away from the pet nothing is placed; over it, moves of 0.2 a frame place at most one
    // soap every 0.1 s.
    for (int i = 0; i < 60; ++i) {
        move(1, {-1.2f + 0.04f * static_cast<float>(i), 0.8f + 0.04f * static_cast<float>(i)});
        frames(1);
    }
    const int placed = count(Type::Soap);
    EXPECT_GE(placed, 3);
    EXPECT_LE(placed, 11);
    EXPECT_GT(played("sponge"), 0);
    EXPECT_NEAR(Pet::health, 50 + 4 - 1, 0.2f);  // +4x a second of moving, -x decay

    // Held still, or jiggled less than 0.15 from the last placement, it places nothing.
    const Vec2 last = sponge->prevPos;
    run(0.5f);
    for (int i = 0; i < 30; ++i) {
        move(1, {last.x + (i % 2 ? 0.1f : 0.f), last.y});
        frames(1);
    }
    EXPECT_EQ(count(Type::Soap), placed);

    up(1, {0, 2});
    frames(1);
    EXPECT_FALSE(sponge->isTouch());
    EXPECT_EQ(played("drop"), 1);
    run(0.35f);
    EXPECT_EQ(sponge->transform().parent()->gameObject().name(), "RespawnStand");
    EXPECT_NEAR(sponge->transform().position().x, -5, 1e-4);
    EXPECT_NEAR(sponge->transform().position().y, -3, 1e-4);
    EXPECT_EQ(sponge->gameObject().layer(), 0);
    EXPECT_NEAR(sponge->transform().localScale().x, 1, 1e-4);
}

TEST_F(WashTest, ShowerRinsesAndLeavesWaterOnlyOnceTheMudIsGone) {
    makeBathroom();
    makePet();
    WashItem* shower = makeTool(WashItem::ItemType::Shower, "Finish", {5, -3});
    frames(2);
    auto sweep = [&] {
        down(1, {5, -3});
        frames(1);
        for (int i = 0; i < 30; ++i) {
            move(1, {1.f - 0.07f * static_cast<float>(i), 1 + 0.07f * static_cast<float>(i)});
            frames(1);
        }
    };
    sweep();
    EXPECT_NEAR(shower->transform().eulerAngles().z, 330, 0.01);  // turned to spray straight down
    EXPECT_EQ(played("jet"), 1);
    EXPECT_EQ(count(Type::Water), 0);
    up(1, {0, 2});
    run(0.5f);
    EXPECT_NEAR(shower->transform().eulerAngles().z, 0, 0.01);

    WashItem::mudComplete = true;
    sweep();
    EXPECT_GT(count(Type::Water), 0);
    EXPECT_GT(played("waterdrops"), 0);
    up(1, {0, 2});
    frames(1);
}

TEST_F(WashTest, ASecondFingerDoesNotPickUpAHeldToolAgain) {
    makeBathroom();
    makePet();
    WashItem* towel = makeTool(WashItem::ItemType::Towel, "Towel", {5, -3});
    frames(2);
    down(1, {5, -3});
    frames(1);
    down(2, {-6, 3});
    frames(1);
    EXPECT_EQ(played("drag"), 1);
    EXPECT_EQ(played("clean"), 1);
    up(2, {-6, 3});
    frames(1);
    EXPECT_TRUE(towel->isTouch());  // still held by the first finger
    up(1, {5, -3});
    frames(1);
    EXPECT_FALSE(towel->isTouch());
}
