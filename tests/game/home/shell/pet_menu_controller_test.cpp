// The rooms carousel: the ring of rooms under ParentGames slides one room in and one out, and
// each room's GameScreen hears when it comes on screen or leaves.
#include "game/home/shell/pet_menu_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "game/game_types.hpp"
#include "game/home/shell/game_screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

// Drives the carousel through ChangeGame and checks three things: the order of the rooms under
// their parent, their positions, and the callbacks they fire. The room on screen is the first
// child; false brings in the second child from the right, true brings in the last child from the
// left. When a slide ends the children have been reordered, so the next press again starts from
// the first. The fixture records the callbacks in heard and renders the ring as text, so each test
// can compare whole states.
class PetMenuControllerTest : public testing_support::EngineFixture {
protected:
    PetMenuControllerTest() { game::registerGameTypes(); }

    PetMenuController* makeCarousel(int rooms) {
        parent = world().createObject("ParentGames");
        for (int i = 0; i < rooms; ++i) {
            const std::string name = "R" + std::to_string(i + 1);
            engine::GameObject* r = world().createObject(name, &parent->transform());
            auto* screen = r->addComponent<GameScreen>();
            screen->OnActiveScreen.addListener(say(name + " on"));
            screen->OnDesactiveScreen.addListener(say(name + " off"));
            // Only the first room starts active, which matches the rule that the first child is
            // the one on screen.
            if (i > 0) r->setActive(false);
        }
        engine::GameObject* right = world().createObject("Right");
        right->transform().setPosition({19.2f, 0.5f, 0});
        engine::GameObject* g = world().createObject("Carousel");
        // Kept inactive until both references are set, because the carousel works out leftPosition
        // from rightPosition by the time it has woken.
        g->setActive(false);
        auto* c = g->addComponent<PetMenuController>();
        c->ParentGames = &parent->transform();
        c->rightPosition = &right->transform();
        g->setActive(true);
        return c;
    }
    engine::Callback<> say(std::string what) {
        // The text is captured by value, since the parameter is gone by the time the callback
        // runs.
        return engine::Callback<>(std::function<void()>([this, what] { heard.push_back(what); }));
    }
    // Lists the children in order and marks inactive ones with a dash: "R2 R3- R1-" means R2 is on
    // screen, R3 is next and R1 is last.
    std::string order() const {
        std::string s;
        for (int i = 0; i < parent->transform().childCount(); ++i) {
            engine::GameObject& r = parent->transform().child(i)->gameObject();
            s += (s.empty() ? "" : " ") + r.name() + (r.activeSelf() ? "" : "-");
        }
        return s;
    }
    // The result of find is dereferenced unchecked, so the name must be one that makeCarousel
    // created.
    engine::Transform& room(const char* name) const { return *parent->transform().find(name); }
    // Adding one half rounds to the nearest frame, so a product that lands just under a whole
    // number does not lose one.
    void waitSeconds(float s) { frames(static_cast<int>(s * 60.f + 0.5f)); }

    engine::GameObject* parent = nullptr;
    std::vector<std::string> heard;
};

TEST_F(PetMenuControllerTest, LeftPositionMirrorsTheRightOne) {
    PetMenuController* c = makeCarousel(3);
    EXPECT_FLOAT_EQ(c->leftPosition.x, -19.2f);
    EXPECT_FLOAT_EQ(c->leftPosition.y, 0.5f);
}

TEST_F(PetMenuControllerTest, TheRoomAfterComesInFromTheRightAndTheRingTurns) {
    PetMenuController* c = makeCarousel(3);
    c->ChangeGame(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"R2 on", "R1 off"}));
    EXPECT_TRUE(room("R2").gameObject().activeSelf());
    EXPECT_FLOAT_EQ(room("R2").position().x, 19.2f) << "starts at the right, off screen";
    // After 9 frames both rooms are still moving; the 12 frames waited below bring the total to
    // 0.35 s, by which time the slide is over.
    waitSeconds(0.15f);
    EXPECT_GT(room("R2").position().x, 0.f);
    EXPECT_LT(room("R1").position().x, 0.f);
    EXPECT_TRUE(c->isSliding());
    waitSeconds(0.2f);
    EXPECT_FALSE(c->isSliding());
    // R1 has gone to the end of the ring and R2 has moved up to first, ready for the next press.
    EXPECT_EQ(order(), "R2 R3- R1-");
    EXPECT_NEAR(room("R2").position().x, 0.f, 1e-4f);
    EXPECT_NEAR(room("R1").position().x, -19.2f, 1e-4f);

    heard.clear();
    c->ChangeGame(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"R1 on", "R2 off"}));
    EXPECT_FLOAT_EQ(room("R1").position().x, -19.2f) << "comes back from the left";
    waitSeconds(0.35f);
    EXPECT_EQ(order(), "R1 R2- R3-");
    EXPECT_NEAR(room("R1").position().x, 0.f, 1e-4f);
    EXPECT_NEAR(room("R2").position().x, 19.2f, 1e-4f);
}

TEST_F(PetMenuControllerTest, GoingAllTheWayRoundComesBackToTheFirstRoom) {
    PetMenuController* c = makeCarousel(4);
    // Four steps through four rooms restore the starting order, first in one direction and then in
    // the other.
    for (bool rigth : {false, true}) {
        for (int i = 0; i < 4; ++i) {
            c->ChangeGame(rigth);
            waitSeconds(0.4f);
        }
        EXPECT_EQ(order(), "R1 R2- R3- R4-");
    }
}

TEST_F(PetMenuControllerTest, ASlideDuringASlideLeavesOneRoomOnScreen) {
    PetMenuController* c = makeCarousel(4);
    c->ChangeGame(false);
    waitSeconds(0.1f);
    c->ChangeGame(true);  // straight back: the first slide ends at once, the second runs
    waitSeconds(0.4f);
    // Ending the first slide gives "R2 R3- R4- R1-"; going back then takes R1 from the end and
    // puts it first again.
    EXPECT_EQ(order(), "R1 R2- R3- R4-");
    c->ChangeGame(false);
    waitSeconds(0.05f);
    c->ChangeGame(false);
    waitSeconds(0.4f);
    EXPECT_EQ(order(), "R3 R4- R1- R2-") << "two presses, two rooms on";
    EXPECT_NEAR(room("R3").position().x, 0.f, 1e-4f);
}

TEST_F(PetMenuControllerTest, ARingOfOneDoesNotSlide) {
    PetMenuController* c = makeCarousel(1);
    c->ChangeGame(false);
    c->ChangeGame(true);
    waitSeconds(0.4f);
    EXPECT_EQ(order(), "R1");
    EXPECT_FLOAT_EQ(room("R1").position().x, 0.f);
    // With one room the arriving and leaving room would be the same, so neither callback may fire.
    EXPECT_TRUE(heard.empty());
}

}  // namespace
