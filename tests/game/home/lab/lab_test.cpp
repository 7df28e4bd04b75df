// The lab: the first visit's starting potions, potions drunk by carrying them to the pet, the
// stands' carousel, and buying potions in the shop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/particle_system.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/world_text.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/home/shell/care_helpers.hpp"
#include "game/home/lab/game_controller_pet_lab.hpp"
#include "game/home/lab/menu_slide.hpp"
#include "game/home/lab/potion.hpp"
#include "game/home/lab/potion_ui.hpp"
#include "game/home/lab/potions_menu.hpp"
#include "../../interaction/interaction_fixture.hpp"
#include "../shell/care_test_support.hpp"

using namespace engine;
using Type = PotionsMenu::PotionType;

namespace {

// Index 0 starts in the middle. The same string serves as the enum name, the stock's settings key,
// the pool name and the start of the stand's object name, so a changed spelling breaks the links
// between them.
const char* kKinds[] = {"health", "energy", "max"};
constexpr float kStandY = -3, kStep = 2;

// Stock and the visited flag live in the world's settings, not in the room. That lets a test
// destroy the lab and make another to play a later visit against the same saved data.
class LabTest : public interaction_test::InteractionFixture {
protected:
    // The two instance pointers are static and outlive a test, so a stale one from the previous
    // world has to be cleared before anything is built. With zero gravity nothing drifts off its
    // stand while frames run.
    LabTest() {
        GameControllerPetLab::instance = nullptr;
        UICanvasManager::Instance = nullptr;
        Physics2D::setGravity(world(), {0, 0});
        TouchHandlerExtended::Init();
        care_test::makeSounds(world());
    }

    /// The lab with its three stands (health in the middle, then energy and max), two potions of
    /// each kind, a starting stock of `initial` each, and the pet.
    void makeLab(int initial = 2, bool isTest = false) {
        // A pet left from an earlier lab is kept. A test that wants a new one destroys it and sets
        // the pointer to null itself.
        if (!pet) pet = pet_test::makePet(world()).pet;
        room = world().createObject("RoomLab");
        // The room stays inactive until every reference below is set, so the components do not
        // wake half wired. The setActive(true) near the end starts them together.
        room->setActive(false);
        pool = room->addComponent<ObjectPooling>();
        lab = room->addComponent<GameControllerPetLab>();
        lab->isTest = isTest;
        menu = room->addComponent<MenuSlide>();
        auto point = [&](const char* name, float x) {
            GameObject* g = world().createObject(name, &room->transform());
            g->transform().setPosition({x, kStandY, 0});
            return &g->transform();
        };
        // The five slide points lie at x = -4, -2, 0, 2 and 4, with the middle one where the shown
        // stand rests.
        menu->leftHidePosition = point("LeftHide", -2 * kStep);
        menu->leftPosition = point("Left", -kStep);
        menu->centerPosition = point("Centre", 0);
        menu->rightPosition = point("Right", kStep);
        menu->rightHidePosition = point("RightHide", 2 * kStep);
        menu->iconsParent = point("Stands", 0);
        lab->MouthPosition = point("Mouth", 0);
        lab->MouthPosition->setPosition({0, 2, 0});
        GameObject* protos = world().createObject("Prototypes", &room->transform());
        // Prototypes sit under an inactive parent, so they stay out of play and serve as models
        // for the pool.
        protos->setActive(false);
        pool->objectParent = point("Potions", 0);
        stands.clear();
        effects.clear();
        for (int i = 0; i < 3; ++i) {
            GameObject* s = world().createObject(std::string(kKinds[i]) + "Stand", menu->iconsParent.get());
            s->setActive(false);
            // Health starts at the centre at full size. Energy and max both wait at the right
            // point, shrunk to zero until a slide brings them in.
            s->transform().setPosition(i == 0 ? menu->centerPosition->position() : menu->rightPosition->position());
            if (i > 0) s->transform().setLocalScale({0, 0, 0});
            s->addComponent<SpriteRenderer>()->sprite = "";
            auto* stand = s->addComponent<PotionsMenu>();
            enumFromName(kKinds[i], stand->type);
            stand->InitialAmount = initial;
            auto* fx = world().createObject("Effect", &room->transform())->addComponent<ParticleSystem>();
            fx->playOnAwake = false;
            fx->sprite = "";
            stand->particleOnUse = fx;
            effects.push_back(fx);
            // Count has to be made before Title: the tests read them as children 0 and 1, and
            // potionOn expects the potion as child 2.
            world().createObject("Count", &s->transform())->addComponent<WorldText>();
            world().createObject("Title", &s->transform())->addComponent<WorldText>();
            stands.push_back(stand);

            GameObject* proto = world().createObject(kKinds[i], &protos->transform());
            auto* c = proto->addComponent<CircleCollider2D>();
            c->setRadius(0.5f);
            c->setIsTrigger(true);
            proto->addComponent<Potion>();
            pool->pools.push_back({kKinds[i], proto, 2});
        }
        room->setActive(true);
        run(0.1f);
    }
    // The extra frame lets the destruction finish. Afterwards lab, menu, pool and the stands
    // dangle until makeLab sets them again, while the settings and the pet remain.
    void destroyLab() {
        world().destroy(room);
        frames(1);
    }

    // Built inactive for the same reason as the room: type, cost, count label and buy transform
    // must be in place before the button wakes.
    PotionUI* shopButton(const char* kind, int cost) {
        GameObject* g = world().createObject(std::string("Button ") + kind);
        g->setActive(false);
        auto* b = g->addComponent<PotionUI>();
        enumFromName(kind, b->type);
        b->cost = cost;
        world().createObject("Count", &g->transform())->addComponent<WorldText>();
        b->btnBuy = &world().createObject("Buy", &g->transform())->transform();
        g->setActive(true);
        return b;
    }

    // Returns null for a kind without a stand, and the tests use the result unchecked, so pass a
    // name from kKinds after makeLab.
    PotionsMenu* stand(const char* kind) {
        for (PotionsMenu* s : stands)
            if (enumName(s->type) == kind) return s;
        return nullptr;
    }
    // Two labels come first, so a third child means a potion is on the stand. With two children or
    // fewer the result is null.
    Potion* potionOn(PotionsMenu* s) {
        Transform& t = s->transform();
        return t.childCount() > 2 ? t.child(2)->gameObject().getComponent<Potion>() : nullptr;
    }
    static std::string text(const Component* c, int child) {
        return c->transform().child(child)->gameObject().getComponent<WorldText>()->text();
    }
    // The -1 default tells a stock that was never written from one that has been used up and
    // stored as 0.
    int stock(const char* kind) { return world().settings().getInt(kind, -1); }
    // Reads the carousel from the child order of the stands' parent. Index 0 is the stand in the
    // middle, so a slide shows up here as a rotation of the list.
    std::vector<std::string> order() {
        std::vector<std::string> out;
        Transform* p = menu->iconsParent.get();
        for (int i = 0; i < p->childCount(); ++i)
            out.push_back(enumName(p->child(i)->gameObject().getComponent<PotionsMenu>()->type));
        return out;
    }
    bool shown(const char* kind) { return stand(kind)->gameObject().activeSelf(); }
    // Rounds rather than truncates, as a product such as 0.35f * 60 may land just under a whole
    // number and lose a frame. 0.4 s gives 24 frames.
    void run(float seconds) { frames(static_cast<int>(std::lround(seconds * 60.f))); }
    // Press, move and release get a frame apiece, so the touch handling sees three separate steps
    // instead of one merged change.
    void carry(Vec2 from, Vec2 to) {
        down(0, from);
        frames(1);
        move(0, to);
        frames(1);
        up(0, to);
        frames(1);
    }
    // The needs are static members of Pet, so this takes effect without a pet pointer and bypasses
    // the settings.
    void setNeeds(float food, float health, float happy, float energy, float dirty) {
        Pet::food = food;
        Pet::health = health;
        Pet::happines = happy;
        Pet::energy = energy;
        Pet::dirty = dirty;
    }

    Pet* pet = nullptr;
    GameObject* room = nullptr;
    ObjectPooling* pool = nullptr;
    GameControllerPetLab* lab = nullptr;
    MenuSlide* menu = nullptr;
    // Filled in the same order as effects and kKinds, so one index finds a kind's name, stand and
    // effect.
    std::vector<PotionsMenu*> stands;
    std::vector<ParticleSystem*> effects;
};

}  // namespace

TEST_F(LabTest, TheFirstVisitGivesStartingPotionsToTheStandsThatComeOut) {
    world().settings().setInt("energy", 3);  // bought in the shop before the lab was ever seen
    makeLab(2);
    EXPECT_TRUE(lab->isFirstTime);
    // This stored 1 is what makes the next lab a later visit. Other tests write it beforehand to
    // skip the gift.
    EXPECT_EQ(world().settings().getInt("GameControllerPetLab", -1), 1);
    EXPECT_EQ(stock("health"), 2);
    EXPECT_EQ(text(stand("health"), 0), "2");
    EXPECT_EQ(text(stand("health"), 1), "Health");
    EXPECT_EQ(stock("max"), -1);  // its stand has not come out

    menu->moveIconsLeft();  // energy comes in, still on the first visit
    run(0.4f);
    EXPECT_EQ(stock("energy"), 5);  // the gift is added, nothing bought is lost

    // The next visit gives nothing: a stand that never came out before starts with none.
    destroyLab();
    makeLab(2);
    EXPECT_FALSE(lab->isFirstTime);
    menu->moveIconsRight();  // max comes in from the left
    run(0.4f);
    // The stand has come out now, yet it counts a missing key as 0 without writing it.
    EXPECT_EQ(stock("max"), -1);
    EXPECT_EQ(stand("max")->currentAmount, 0);
    EXPECT_EQ(potionOn(stand("max")), nullptr);
}

TEST_F(LabTest, ATestLabStartsFromAnEmptyStore) {
    world().settings().setInt("coin", 7);
    // Marks the lab as already visited, so isFirstTime below can be true only if the store was
    // wiped before the flag was read.
    world().settings().setInt("GameControllerPetLab", 1);
    makeLab(2, true);
    EXPECT_FALSE(world().settings().has("coin"));
    EXPECT_TRUE(lab->isFirstTime);
    EXPECT_EQ(stock("health"), 2);
}

TEST_F(LabTest, APotionRestoresOnlyItsNeedsAtOnceWithoutSaving) {
    struct Case {
        const char* kind;
        float health, happy, energy;
    };
    const Case cases[] = {{"health", 100, 30, 40}, {"energy", 20, 30, 100}, {"max", 100, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The store outlives the lab, so the previous row's stock and saved values have to go
        // before the next row.
        world().settings().deleteAll();
        world().settings().setInt(c.kind, 1);
        world().settings().setInt("GameControllerPetLab", 1);
        makeLab();
        // Turns the carousel until the wanted kind is in the middle: no turn for health, one for
        // energy, two for max.
        while (order()[0] != c.kind) {
            menu->moveIconsLeft();
            run(0.4f);
        }
        // Five different values, all under 100, make a wrongly touched need stand out. In the
        // energy row health must stay 20 and happiness 30 while energy goes from 40 to 100.
        setNeeds(50, 20, 30, 40, 60);
        ASSERT_NE(potionOn(stand(c.kind)), nullptr);
        // The drop point is about 3.2 units from MouthPosition at (0, 2), so a potion counts as
        // drunk without being released exactly on the mouth.
        carry({0, kStandY}, {-3, 1});

        EXPECT_EQ(Pet::health, c.health);
        EXPECT_EQ(Pet::happines, c.happy);
        EXPECT_EQ(Pet::energy, c.energy);
        EXPECT_EQ(Pet::food, 50);
        EXPECT_EQ(Pet::dirty, 60);
        EXPECT_FALSE(world().settings().has("health-pet"));  // the needs wait for the next save
        EXPECT_EQ(stock(c.kind), 0);                          // the stock does not
        EXPECT_EQ(text(stand(c.kind), 0), "0");
        EXPECT_EQ(pet->currentAnimation, "hungry");  // the drinking reaction starts
        EXPECT_TRUE(menu->canMoveIcons);
        ParticleSystem* fx = stand(c.kind)->particleOnUse.get();
        run(1.6f);
        EXPECT_FALSE(fx->isPlaying());
        run(0.1f);
        EXPECT_TRUE(fx->isPlaying());  // the potion's own effect, once the pet has gulped it
        EXPECT_EQ(pet->currentAnimation, "surprised");
        destroyLab();
        // Nulling the pointer makes the next makeLab build a new pet, free of this row's
        // unfinished reaction.
        world().destroy(&pet->gameObject());
        pet = nullptr;
        frames(1);
    }
}

TEST_F(LabTest, AnOpenPanelKeepsThePotionsAndTheArrowsStill) {
    UICanvasManager* w = care_test::makeWallet(world(), 100);
    makeLab();
    Potion* p = potionOn(stand("health"));
    ASSERT_NE(p, nullptr);
    w->isOnMenu = true;
    down(0, {0, kStandY});
    frames(1);
    EXPECT_FALSE(p->HasTouched);
    up(0, {0, kStandY});
    frames(1);
    menu->moveIconsLeft();
    run(0.4f);
    // The press is dropped, not stored: the order is unchanged and the buffer is empty, so no
    // slide follows once the panel closes.
    EXPECT_EQ(order()[0], "health");
    EXPECT_FALSE(menu->IzqBuffer);

    w->isOnMenu = false;
    down(0, {0, kStandY});
    frames(1);
    EXPECT_TRUE(p->HasTouched);
    EXPECT_FALSE(menu->canMoveIcons);  // held: the carousel waits
}

TEST_F(LabTest, TheCarouselShowsOnlyTheMiddleStand) {
    makeLab();
    int lefts = 0, rights = 0;
    menu->OnMoveLeft.addListener(Callback<>([&] { ++lefts; }));
    menu->OnMoveRigth.addListener(Callback<>([&] { ++rights; }));
    EXPECT_TRUE(shown("health"));
    EXPECT_FALSE(shown("energy"));
    EXPECT_FALSE(shown("max"));

    menu->moveIconsLeft();
    run(0.2f);
    menu->moveIconsRight();  // pressed during the slide, ends within 0.15 s: carried out
    // Long enough for the rest of the left slide and the whole right slide after it. One undoes
    // the other, which is why the order below is the starting one.
    run(0.5f);
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"health", "energy", "max"}));
    EXPECT_TRUE(shown("health"));
    EXPECT_FALSE(shown("energy"));
    EXPECT_NEAR(stand("health")->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(stand("health")->transform().localScale().x, 1, 1e-4);

    menu->moveIconsRight();
    run(0.4f);
    // A right move takes the last stand to the front: health, energy, max becomes max, health,
    // energy.
    EXPECT_EQ(order(), (std::vector<std::string>{"max", "health", "energy"}));
    EXPECT_TRUE(shown("max"));
    EXPECT_FALSE(shown("health"));
    EXPECT_FALSE(shown("energy"));
    EXPECT_NEAR(stand("max")->transform().position().x, 0, 1e-4);
}

TEST_F(LabTest, BuyingAPotionNeedsTheCoinsAndFillsAnEmptyStand) {
    // Without this flag the first visit would give potions, and the stand could not start empty.
    world().settings().setInt("GameControllerPetLab", 1);
    UICanvasManager* w = care_test::makeWallet(world(), 15);
    makeLab();
    EXPECT_EQ(potionOn(stand("health")), nullptr);
    // The stand's own sprite shows while it holds no potion and is hidden once one arrives.
    EXPECT_TRUE(stand("health")->sprite->enabled());
    // 15 coins pay for exactly one health potion and leave 0, so the max potion at 30 must be
    // refused.
    PotionUI* health = shopButton("health", 15);
    PotionUI* max = shopButton("max", 30);
    EXPECT_EQ(text(health, 0), "x00");

    health->TryBuy();
    EXPECT_EQ(w->currentCoins, 0);
    EXPECT_EQ(stock("health"), 1);
    EXPECT_EQ(text(health, 0), "x01");
    EXPECT_NE(potionOn(stand("health")), nullptr);
    EXPECT_FALSE(stand("health")->sprite->enabled());

    max->TryBuy();
    // A refused purchase leaves no stock entry at all, not even a 0.
    EXPECT_FALSE(world().settings().has("max"));
    EXPECT_EQ(care_test::played(world(), "error"), 1);
    // No frame has run since TryBuy, so the scale must already be set when the call returns.
    EXPECT_EQ(max->btnBuy->localScale().x, 1.25f);
}

// Padding applies to single digits alone: 120 keeps its three digits, and -3 already fills two
// places.
TEST(CareTexts, CountsPricesAndTitles) {
    EXPECT_EQ(care::twoDigits(5), "05");
    EXPECT_EQ(care::twoDigits(0), "00");
    EXPECT_EQ(care::twoDigits(12), "12");
    EXPECT_EQ(care::twoDigits(-3), "-3");
    EXPECT_EQ(care::countText(3), "x03");
    EXPECT_EQ(care::countText(120), "x120");
    EXPECT_EQ(care::titleCase("health"), "Health");
    EXPECT_EQ(care::titleCase("max"), "Max");
    // The leading accented capital survives, the rest of its word is lowered, and the second word
    // gets its own capital.
    EXPECT_EQ(care::titleCase("ÉNERGIE totale"), "Énergie Totale");
    EXPECT_EQ(care::titleCase(""), "");
}
