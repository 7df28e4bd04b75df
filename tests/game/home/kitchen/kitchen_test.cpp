// The kitchen: a new installation's first food, the stands and their portions, feeding the pet by
// carrying a portion to it, the stands' carousel, and buying food in the shop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/home/kitchen/food.hpp"
#include "game/home/kitchen/food_menu.hpp"
#include "game/home/kitchen/fridge_ui_icon.hpp"
#include "game/home/kitchen/game_controller_pet_food.hpp"
#include "../../interaction/interaction_fixture.hpp"
#include "../shell/care_test_support.hpp"

using namespace engine;

namespace {

const char* kKinds[] = {"meat", "chicken", "cookie", "cake"};
const int kValues[] = {25, 20, 10, 15};
constexpr float kCentreX = 0, kStandY = -3, kStep = 2;

class KitchenTest : public interaction_test::InteractionFixture {
protected:
    KitchenTest() {
        GameControllerPetFood::instance = nullptr;
        UICanvasManager::Instance = nullptr;
        Physics2D::setGravity(world(), {0, 0});
        TouchHandlerExtended::Init();
        care_test::makeSounds(world());
    }

    /// The kitchen with its four stands in carousel order (meat in the middle, chicken to the
    /// right, cookie waiting, cake to the left), `poolSize` portions of each kind and the pet.
    void makeKitchen(int poolSize = 2, bool isTest = false, int standCount = 4) {
        if (!pet) pet = pet_test::makePet(world()).pet;
        room = world().createObject("RoomKitchen");
        room->setActive(false);
        pool = room->addComponent<ObjectPooling>();
        kitchen = room->addComponent<GameControllerPetFood>();
        kitchen->isTest = isTest;
        auto point = [&](const char* name, Vec3 at) {
            GameObject* g = world().createObject(name, &room->transform());
            g->transform().setPosition(at);
            return &g->transform();
        };
        kitchen->leftHidePosition = point("LeftHide", {kCentreX - 2 * kStep, kStandY, 0});
        kitchen->leftPosition = point("Left", {kCentreX - kStep, kStandY, 0});
        kitchen->centerPosition = point("Centre", {kCentreX, kStandY, 0});
        kitchen->rightPosition = point("Right", {kCentreX + kStep, kStandY, 0});
        kitchen->rightHidePosition = point("RightHide", {kCentreX + 2 * kStep, kStandY, 0});
        kitchen->MouthPos = point("Mouth", {0, 2, 0});
        kitchen->iconsParent = point("Stands", {0, 0, 0});
        GameObject* protos = world().createObject("Prototypes", &room->transform());
        protos->setActive(false);
        Transform* portions = point("Portions", {0, 0, 0});
        pool->objectParent = portions;
        stands.clear();
        for (int i = 0; i < standCount; ++i) {
            GameObject* s = world().createObject(std::string(kKinds[i]) + "Stand", kitchen->iconsParent.get());
            s->setActive(false);
            const Transform* slot = i == 0                ? kitchen->centerPosition.get()
                                    : i == 1              ? kitchen->rightPosition.get()
                                    : i == standCount - 1 ? kitchen->leftPosition.get()
                                                          : kitchen->rightHidePosition.get();
            s->transform().setPosition(slot->position());
            const float scale = i == 0 ? 1.f : 0.f;
            s->transform().setLocalScale({scale, scale, scale});
            s->addComponent<SpriteRenderer>()->sprite = "";
            auto* menu = s->addComponent<FoodMenu>();
            enumFromName(kKinds[i], menu->type);
            world().createObject("Count", &s->transform())->addComponent<WorldText>();
            stands.push_back(menu);

            GameObject* proto = world().createObject(kKinds[i], &protos->transform());
            auto* c = proto->addComponent<CircleCollider2D>();
            c->setRadius(0.5f);
            c->setIsTrigger(true);
            proto->addComponent<Food>()->foodValue = kValues[i];
            pool->pools.push_back({kKinds[i], proto, poolSize});
        }
        room->setActive(true);
        run(0.1f);  // the pool fills itself; the stands come out 0.05 s after the kitchen
    }

    UICanvasManager* wallet(int coins) { return care_test::makeWallet(world(), coins); }

    /// A shop button of a kind, with its buy button and its two texts.
    FridgeUIICon* shopIcon(const char* kind, int cost) {
        GameObject* g = world().createObject(std::string("Icon ") + kind);
        g->setActive(false);
        auto* icon = g->addComponent<FridgeUIICon>();
        enumFromName(kind, icon->type);
        icon->cost = cost;
        world().createObject("Count", &g->transform())->addComponent<WorldText>();
        GameObject* buy = world().createObject("Buy", &g->transform());
        icon->btnBuy = &buy->transform();
        icon->textCost = world().createObject("Price", &buy->transform())->addComponent<WorldText>();
        g->setActive(true);
        return icon;
    }

    FoodMenu* stand(const char* kind) {
        for (FoodMenu* s : stands)
            if (enumName(s->type) == kind) return s;
        return nullptr;
    }
    /// The portion waiting on a stand, or null.
    Food* portionOn(FoodMenu* s) {
        Transform& t = s->transform();
        return t.childCount() > 1 ? t.child(1)->gameObject().getComponent<Food>() : nullptr;
    }
    static std::string shown(const Component* c) {
        return dynamic_cast<const TextDisplay*>(c->transform().child(0)->gameObject().getComponent<WorldText>())->text();
    }
    static std::string shownCount(FoodMenu* s) { return shown(s); }
    int stock(const char* kind) { return world().settings().getInt(kind, -1); }
    /// The order of the stands under the carousel, by kind.
    std::vector<std::string> order() {
        std::vector<std::string> out;
        Transform* p = kitchen->iconsParent.get();
        for (int i = 0; i < p->childCount(); ++i) out.push_back(enumName(p->child(i)->gameObject().getComponent<FoodMenu>()->type));
        return out;
    }
    bool shownStand(const char* kind) { return stand(kind)->gameObject().activeSelf(); }

    /// Finger 0 down on `from`, moved to `to` and lifted there, one frame each.
    void carry(Vec2 from, Vec2 to) {
        down(0, from);
        frames(1);
        move(0, to);
        frames(1);
        up(0, to);
        frames(1);
    }
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    int played(const std::string& tag) { return care_test::played(world(), tag); }

    Pet* pet = nullptr;
    GameObject* room = nullptr;
    ObjectPooling* pool = nullptr;
    GameControllerPetFood* kitchen = nullptr;
    std::vector<FoodMenu*> stands;
    const Vec2 centre{kCentreX, kStandY};
};

}  // namespace

TEST_F(KitchenTest, ANewInstallationStartsWithMeatAndCakeOnce) {
    makeKitchen();
    EXPECT_EQ(stock("meat"), 5);
    EXPECT_EQ(stock("cake"), 5);
    EXPECT_EQ(stock("chicken"), -1);  // never written
    EXPECT_EQ(world().settings().getInt("first", -1), 0);
    EXPECT_EQ(shownCount(stand("meat")), "5");
    EXPECT_EQ(shownCount(stand("chicken")), "0");

    // A later visit keeps what was eaten; a test kitchen gives the starting stock every time.
    world().settings().setInt("meat", 2);
    world().destroy(room);
    frames(1);
    makeKitchen();
    EXPECT_EQ(stock("meat"), 2);
    world().destroy(room);
    frames(1);
    makeKitchen(2, true);
    EXPECT_EQ(stock("meat"), 5);
}

TEST_F(KitchenTest, StandsShowTheirNeighboursAndHoldAPortionOnlyWithStock) {
    makeKitchen();
    // Centre, right and left neighbours come out; the fourth waits hidden.
    EXPECT_TRUE(shownStand("meat"));
    EXPECT_TRUE(shownStand("chicken"));
    EXPECT_TRUE(shownStand("cake"));
    EXPECT_FALSE(shownStand("cookie"));

    ASSERT_NE(portionOn(stand("meat")), nullptr);
    EXPECT_FALSE(stand("meat")->sprite->enabled());  // the empty picture hides
    EXPECT_EQ(portionOn(stand("chicken")), nullptr);
    EXPECT_TRUE(stand("chicken")->sprite->enabled());
    EXPECT_EQ(kitchen->OnupdateFoods.size(), 3u);  // the waiting stand subscribes when it comes out
}

TEST_F(KitchenTest, APortionCarriedToThePetFillsItsHungerAndIsSavedAtOnce) {
    struct Case {
        float food;
        float expected;
    };
    for (const Case c : {Case{50, 75}, Case{95, 100}, Case{100, 100}}) {
        SCOPED_TRACE(c.food);
        world().settings().deleteAll();
        makeKitchen();
        Pet::food = c.food;
        Food* meat = portionOn(stand("meat"));
        ASSERT_NE(meat, nullptr);

        down(0, centre);
        frames(1);
        EXPECT_TRUE(meat->HasTouched);
        EXPECT_EQ(meat->transform().parent(), nullptr);  // off its stand
        EXPECT_FALSE(kitchen->canMoveIcons);
        move(0, {3, 0});
        frames(1);
        EXPECT_NEAR(meat->transform().position().x, 3, 1e-4);
        EXPECT_EQ(Pet::food, c.food);  // nothing is eaten while carried
        up(0, {3, 0});
        frames(1);

        EXPECT_EQ(Pet::food, c.expected);
        EXPECT_EQ(world().settings().getFloat("food-pet", -1), c.expected);
        EXPECT_EQ(stock("meat"), 4);
        EXPECT_EQ(shownCount(stand("meat")), "4");
        EXPECT_TRUE(kitchen->canMoveIcons);
        EXPECT_EQ(pet->currentAnimation, "hungry");  // the eating reaction starts
        EXPECT_EQ(played("throw"), 1);
        Food* next = portionOn(stand("meat"));
        ASSERT_NE(next, nullptr);  // the next portion is out at once
        EXPECT_NE(next, meat);

        // The thrown one hops into the mouth, shrinking, and goes back to the pool.
        run(0.6f);
        EXPECT_FALSE(meat->gameObject().activeSelf());
        EXPECT_NEAR(meat->transform().position().y, 2, 1e-3);
        world().destroy(room);
        world().destroy(&pet->gameObject());
        pet = nullptr;
        world().counters().clear();
        frames(1);
    }
}

TEST_F(KitchenTest, TheLastPortionLeavesTheEmptyPictureAndBuyingFillsTheStandAgain) {
    world().settings().setInt("first", 0);
    world().settings().setInt("cake", 1);
    makeKitchen();
    FoodMenu* cake = stand("cake");
    kitchen->moveIconsRight();  // the cake comes in from the left
    run(0.4f);
    ASSERT_EQ(order()[0], "cake");
    carry(centre, {0, 1});
    EXPECT_EQ(stock("cake"), 0);
    EXPECT_EQ(shownCount(cake), "0");
    EXPECT_EQ(portionOn(cake), nullptr);
    EXPECT_TRUE(cake->sprite->enabled());

    UICanvasManager* w = wallet(8);
    FridgeUIICon* icon = shopIcon("cake", 8);
    icon->tryBuy();
    EXPECT_EQ(w->currentCoins, 0);
    EXPECT_EQ(stock("cake"), 1);
    EXPECT_NE(portionOn(cake), nullptr);
    EXPECT_FALSE(cake->sprite->enabled());
}

TEST_F(KitchenTest, AnyFingerLiftedThrowsAHeldPortionAndItsCopyCanBePickedUpAgain) {
    world().settings().setInt("first", 0);
    world().settings().setInt("meat", 3);
    makeKitchen(1);  // one copy: the thrown portion is the next one handed out
    Food* meat = portionOn(stand("meat"));
    ASSERT_NE(meat, nullptr);
    down(0, centre);
    frames(1);
    down(1, {5, 3});  // a second finger, far from the portion
    frames(1);
    up(1, {5, 3});
    frames(1);
    EXPECT_FALSE(meat->canTouch);
    EXPECT_EQ(stock("meat"), 2);
    EXPECT_FALSE(meat->isTouch());  // the first finger no longer carries it in flight
    move(0, {-4, -4});
    frames(1);
    EXPECT_GT(meat->transform().position().x, -1.f);
    up(0, {-4, -4});
    frames(1);
    EXPECT_EQ(stock("meat"), 2);  // lifting the first finger throws nothing more

    run(0.6f);
    stand("meat")->Getfood();  // the copy is free again
    ASSERT_EQ(portionOn(stand("meat")), meat);
    down(2, centre);
    frames(1);
    EXPECT_TRUE(meat->HasTouched);
    EXPECT_TRUE(meat->isTouch());
}

TEST_F(KitchenTest, ASecondFingerOnAHeldPortionChangesNothing) {
    makeKitchen();
    Food* meat = portionOn(stand("meat"));
    down(0, centre);
    frames(1);
    move(0, {1, 1});
    frames(1);
    down(1, {1, 1});
    frames(1);
    EXPECT_EQ(played("touch"), 1);
    up(0, {1, 1});
    frames(1);
    EXPECT_EQ(stock("meat"), 4);
    up(1, {1, 1});
    frames(1);
    EXPECT_EQ(stock("meat"), 4);
    EXPECT_FALSE(meat->canTouch);
}

TEST_F(KitchenTest, TheCarouselSlidesAndComesBack) {
    makeKitchen();
    kitchen->moveIconsLeft();
    EXPECT_FALSE(kitchen->canMoveIcons);
    run(0.4f);
    EXPECT_EQ(order(), (std::vector<std::string>{"chicken", "cookie", "cake", "meat"}));
    EXPECT_TRUE(kitchen->canMoveIcons);
    auto x = [&](const char* k) { return stand(k)->transform().position().x; };
    auto scale = [&](const char* k) { return stand(k)->transform().localScale().x; };
    EXPECT_NEAR(x("chicken"), kCentreX, 1e-4);
    EXPECT_NEAR(scale("chicken"), 1, 1e-4);
    EXPECT_NEAR(x("cookie"), kCentreX + kStep, 1e-4);
    EXPECT_NEAR(scale("cookie"), 0, 1e-4);
    EXPECT_NEAR(x("meat"), kCentreX - kStep, 1e-4);
    EXPECT_FALSE(shownStand("cake"));  // went off to the left and waits hidden
    EXPECT_TRUE(shownStand("cookie"));

    kitchen->moveIconsRight();
    run(0.4f);
    EXPECT_EQ(order(), (std::vector<std::string>{"meat", "chicken", "cookie", "cake"}));
    EXPECT_NEAR(x("meat"), kCentreX, 1e-4);
    EXPECT_NEAR(scale("meat"), 1, 1e-4);
    EXPECT_NEAR(x("cake"), kCentreX - kStep, 1e-4);
    EXPECT_FALSE(shownStand("cookie"));
    EXPECT_TRUE(shownStand("cake"));
}

TEST_F(KitchenTest, ACarouselOfThreeKeepsBothNeighboursOut) {
    makeKitchen(2, false, 3);  // meat in the middle, chicken right, cookie left
    auto x = [&](const char* k) { return stand(k)->transform().position().x; };
    kitchen->moveIconsLeft();
    run(0.4f);
    EXPECT_EQ(order(), (std::vector<std::string>{"chicken", "cookie", "meat"}));
    EXPECT_NEAR(x("chicken"), kCentreX, 1e-4);
    EXPECT_NEAR(x("cookie"), kCentreX + kStep, 1e-4);
    EXPECT_NEAR(x("meat"), kCentreX - kStep, 1e-4);
    for (const char* k : {"meat", "chicken", "cookie"}) EXPECT_TRUE(shownStand(k)) << k;
    kitchen->moveIconsRight();
    run(0.4f);
    EXPECT_EQ(order(), (std::vector<std::string>{"meat", "chicken", "cookie"}));
    EXPECT_NEAR(x("cookie"), kCentreX - kStep, 1e-4);
    for (const char* k : {"meat", "chicken", "cookie"}) EXPECT_TRUE(shownStand(k)) << k;
}

TEST_F(KitchenTest, AnArrowPressedDuringASlideIsKeptForAShortWhile) {
    struct Case {
        float pressAt;  // seconds into a 0.3 s slide
        int slides;
    };
    for (const Case c : {Case{0.2f, 2}, Case{0.1f, 1}}) {
        SCOPED_TRACE(c.pressAt);
        makeKitchen();
        kitchen->moveIconsLeft();
        run(c.pressAt);
        kitchen->moveIconsLeft();
        EXPECT_TRUE(kitchen->IzqBuffer);
        run(1);
        EXPECT_EQ(order()[0], c.slides == 2 ? "cookie" : "chicken");
        EXPECT_FALSE(kitchen->IzqBuffer);
        world().destroy(room);
        frames(1);
    }
}

TEST_F(KitchenTest, HoldingAPortionBlocksTheCarouselUntilItIsLetGo) {
    makeKitchen();
    down(0, centre);
    frames(1);
    kitchen->moveIconsLeft();
    run(0.5f);
    EXPECT_EQ(order()[0], "meat");
    up(0, {0, 1});
    frames(1);
    kitchen->moveIconsLeft();
    run(0.4f);
    EXPECT_EQ(order()[0], "chicken");
}

TEST_F(KitchenTest, BuyingNeedsTheCoinsAndShowsPriceAndStockWithTwoDigits) {
    makeKitchen();
    UICanvasManager* w = wallet(12);
    FridgeUIICon* meat = shopIcon("meat", 12);
    FridgeUIICon* cookie = shopIcon("cookie", 5);
    EXPECT_EQ(shown(meat), "x05");
    EXPECT_EQ(meat->textCost->text(), "12");
    EXPECT_EQ(cookie->textCost->text(), "05");

    cookie->tryBuy();  // 12 - 5
    meat->tryBuy();    // 7 < 12: refused
    EXPECT_EQ(w->currentCoins, 7);
    EXPECT_EQ(stock("meat"), 5);
    EXPECT_EQ(stock("cookie"), 1);
    EXPECT_EQ(shown(cookie), "x01");
    EXPECT_EQ(played("error"), 1);
    EXPECT_EQ(played("buy"), 1);
    EXPECT_EQ(meat->btnBuy->localScale().x, 1.25f);  // the refusal shake starts from 1.25
    run(0.3f);
    EXPECT_EQ(played("unlock"), 1);  // the buy button's chime as it settles

    world().settings().setInt("meat", 9);
    meat->gameObject().setActive(false);
    meat->gameObject().setActive(true);
    w->currentCoins = 12;
    meat->tryBuy();
    EXPECT_EQ(shown(meat), "x10");
}

TEST_F(KitchenTest, DamagedStockReadsAsNoneAndAnEmptyPoolShowsNothing) {
    world().settings().setInt("first", 0);
    world().settings().setInt("meat", -3);
    world().settings().setInt("cake", 4);
    makeKitchen(0);  // no portions at all
    EXPECT_EQ(shownCount(stand("meat")), "0");
    EXPECT_TRUE(stand("meat")->sprite->enabled());
    // Stock but nothing in the pool: neither a portion nor the empty picture.
    EXPECT_EQ(portionOn(stand("cake")), nullptr);
    EXPECT_FALSE(stand("cake")->sprite->enabled());

    wallet(100);
    shopIcon("meat", 1)->tryBuy();
    EXPECT_EQ(stock("meat"), 1);  // a purchase always ends with at least one
}
