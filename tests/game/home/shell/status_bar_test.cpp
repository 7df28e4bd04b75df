// Status bars: the fill follows its need by scale, polls ten times a second, and starts full
// each time the bar is shown again.
#include "game/home/shell/status_bar.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "game/game_types.hpp"
#include "support/engine_fixture.hpp"

namespace {

// Checks how a StatusBar turns one of the Pet's needs into the vertical scale of its fill. The
// needs are static values on a 0 to 100 scale, so a test changes them directly and reads the
// fill's y scale back through shown(). A bar writes its value as soon as it is shown or enabled
// and after that on a repeating poll. That poll stops while the bar is hidden or disabled, and
// must not be doubled when the bar comes back.
class StatusBarTest : public testing_support::EngineFixture {
protected:
    StatusBarTest() {
        game::registerGameTypes();
        Pet::food = Pet::health = Pet::happines = Pet::energy = Pet::dirty = 100;
    }
    // The needs are static and outlive the test's world, so they are reset here to keep them from
    // leaking into later tests.
    ~StatusBarTest() override { Pet::food = Pet::health = Pet::happines = Pet::energy = Pet::dirty = 0; }

    StatusBar* makeBar(Pet::Status type) {
        engine::GameObject* g = world().createObject("Bar");
        // The bar must know its statusType before it wakes, because the first value is written on
        // activation. Bar is left unset: the component has to find the fill itself, with the Icon
        // there as a wrong choice.
        g->setActive(false);
        fill = &world().createObject("Fill", &g->transform())->transform();
        world().createObject("Icon", &g->transform());
        auto* bar = g->addComponent<StatusBar>();
        bar->statusType = type;
        g->setActive(true);
        return bar;
    }
    float shown() const { return fill->localScale().y; }

    engine::Transform* fill = nullptr;
};

TEST_F(StatusBarTest, FillScalesWithItsNeedWithoutClamping) {
    struct Case {
        Pet::Status type;
        // Points at the static need, so each row can set its own value before its bar is made.
        float* need;
        float value;
        float scale;
    };
    const Case cases[] = {
        {Pet::Status::food, &Pet::food, 50, 0.5f},        {Pet::Status::health, &Pet::health, 0, 0.f},
        {Pet::Status::happiness, &Pet::happines, 100, 1.f}, {Pet::Status::energy, &Pet::energy, 25, 0.25f},
        {Pet::Status::health, &Pet::health, 120, 1.2f},     // an instant above 100 overfills
    };
    for (const Case& c : cases) {
        *c.need = c.value;
        StatusBar* bar = makeBar(c.type);
        // No frame has run yet, so this is the write made on activation: energy 25 gives 25 / 100
        // = 0.25.
        EXPECT_FLOAT_EQ(shown(), c.scale) << engine::enumName(c.type) << " " << c.value;  // at once
        EXPECT_FLOAT_EQ(fill->localScale().x, 1.f);
        EXPECT_EQ(bar->Bar.get(), fill);
        // Destroying the bar takes its fill with it, so fill must not be used again until the next
        // makeBar sets it.
        world().destroy(&bar->gameObject());
        frames(1);
    }
}

TEST_F(StatusBarTest, FollowsAChangeWithinATenthOfASecond) {
    makeBar(Pet::Status::food);
    frames(1);
    Pet::food = 40;
    frames(3);  // 0.05 s: the next poll has not come yet
    EXPECT_FLOAT_EQ(shown(), 1.f);
    frames(4);  // past 0.1 s since the last poll
    EXPECT_FLOAT_EQ(shown(), 0.4f);
}

TEST_F(StatusBarTest, CleanlinessAndIdleBarsStayFull) {
    Pet::dirty = 5;
    for (Pet::Status type : {Pet::Status::dirty, Pet::Status::idle}) {
        StatusBar* bar = makeBar(type);
        // A marker that no write would produce: dirty 5 would give 0.05 and a full bar 1. The 12
        // frames are 0.2 s, long enough for a poll to show.
        fill->setLocalScale({1, 0.3f, 1});
        frames(12);
        EXPECT_FLOAT_EQ(shown(), 0.3f) << "never written by the poll";
        world().destroy(&bar->gameObject());
        frames(1);
    }
}

TEST_F(StatusBarTest, ShownAgainStartsFullThenPolls) {
    StatusBar* bar = makeBar(Pet::Status::energy);
    Pet::energy = 30;
    frames(8);
    ASSERT_FLOAT_EQ(shown(), 0.3f);
    bar->gameObject().setActive(false);
    Pet::energy = 60;
    // Also 0.2 s, so a loop still running would have moved the fill to 0.6 by now.
    frames(12);
    EXPECT_FLOAT_EQ(shown(), 0.3f) << "no polling while hidden";
    bar->gameObject().setActive(true);
    EXPECT_FLOAT_EQ(shown(), 0.6f) << "full first, then the current value at once";
}

TEST_F(StatusBarTest, DisablingTheComponentEndsThePolling) {
    StatusBar* bar = makeBar(Pet::Status::food);
    bar->setEnabled(false);
    Pet::food = 10;
    frames(12);
    EXPECT_FLOAT_EQ(shown(), 1.f);
    // Checks the loop itself through its owner's id, since an unchanged fill alone would not prove
    // that it had ended.
    EXPECT_EQ(world().sequences().runningCount(bar->instanceId()), 0u);
    bar->setEnabled(true);
    EXPECT_FLOAT_EQ(shown(), 0.1f);
    // Off and on again before the loop noticed: one loop, not two.
    bar->setEnabled(false);
    bar->setEnabled(true);
    // A second loop would go unnoticed in the fill, as both would write the same value, so the
    // running loops are counted.
    EXPECT_EQ(world().sequences().runningCount(bar->instanceId()), 1u);
}

TEST_F(StatusBarTest, ABarWithoutAFillDoesNothing) {
    engine::GameObject* g = world().createObject("Empty");
    auto* bar = g->addComponent<StatusBar>();
    frames(3);
    EXPECT_FALSE(bar->Bar);
    bar->ChangeValue(50);  // no fill: nothing to scale, no crash
}

}  // namespace
