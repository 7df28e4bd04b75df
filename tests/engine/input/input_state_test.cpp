/*
 * Feeds InputState raw touch, mouse and key calls, directly or as a PlatformEvents batch, and
 * checks what it reports after beginFrame. The raw calls pile up between frames, and beginFrame
 * turns them into the state that the getters then show. A press and a release that arrive in the
 * same gap come out in two successive frames, so code that polls once per frame sees both. Most
 * tests therefore alternate a burst of raw calls with beginFrame and a check.
 */
#include "engine/input/input_state.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

using P = TouchPhase;

// The touches of the current frame as (finger id, phase) pairs, in order.
std::vector<std::pair<int, P>> phases(const InputState& in) {
    std::vector<std::pair<int, P>> out;
    for (const Touch& t : in.touches()) out.emplace_back(t.fingerId, t.phase);
    return out;
}

// The platform's raw ids are mapped to small finger ids: 9001 becomes 0 and 42 becomes 1, in order
// of arrival.
TEST(InputState, NewTouchesTakeTheLowestFreeFingerId) {
    InputState in;
    in.touchDown(9001, {10, 10});
    in.touchDown(42, {20, 20});
    in.beginFrame();
    EXPECT_EQ(phases(in), (std::vector<std::pair<int, P>>{{0, P::Began}, {1, P::Began}}));

    // A lifted finger stays listed for one frame as Ended and keeps its id for that frame. The
    // other finger had no report, so it turns from Began to Stationary.
    in.touchUp(9001, {10, 10});
    in.beginFrame();
    EXPECT_EQ(phases(in), (std::vector<std::pair<int, P>>{{0, P::Ended}, {1, P::Stationary}}));

    in.beginFrame();  // the ended touch is gone and 0 is free again
    in.touchDown(7, {30, 30});
    in.beginFrame();
    // The list runs by arrival, not by finger id: the new touch reuses 0 but comes after the older
    // touch 1.
    EXPECT_EQ(phases(in), (std::vector<std::pair<int, P>>{{1, P::Stationary}, {0, P::Began}}));
    ASSERT_NE(in.touchById(0), nullptr);
    EXPECT_EQ(in.touchById(0)->position, glm::vec2(30, 30));
    EXPECT_EQ(in.touchById(2), nullptr);
}

TEST(InputState, ATapBetweenTwoFramesStillBeginsAndThenEnds) {
    InputState in;
    in.touchDown(5, {100, 200});
    in.touchMove(5, {110, 200});
    in.touchUp(5, {120, 200});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, P::Began);
    EXPECT_EQ(in.touches()[0].position, glm::vec2(100, 200));  // where it went down
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, P::Ended);
    EXPECT_EQ(in.touches()[0].position, glm::vec2(120, 200));
    // The delta is measured from the position shown in the previous frame, 120 - 100 = 20, and not
    // from the unseen move to 110, which would give 10.
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(20, 0));
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputState, ARawIdReusedWithinOneFrameGivesTwoSeparateTouches) {
    InputState in;
    in.touchDown(1, {0, 0});
    in.touchUp(1, {0, 0});
    in.touchDown(1, {50, 50});
    // Collects the phases over four frames. The second down waits until the first touch has shown
    // its Ended frame, so the two never share a frame.
    std::vector<P> seen;
    for (int frame = 0; frame < 4; ++frame) {
        in.beginFrame();
        for (const Touch& t : in.touches()) seen.push_back(t.phase);
    }
    EXPECT_EQ(seen, (std::vector<P>{P::Began, P::Ended, P::Began, P::Stationary}));
    EXPECT_EQ(in.touches()[0].position, glm::vec2(50, 50));
}

TEST(InputState, HeldTouchIsStationaryUntilItMoves) {
    InputState in;
    in.touchDown(3, {10, 10});
    in.beginFrame();
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, P::Stationary);
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(0, 0));
    in.touchMove(3, {15, 12});
    in.touchMove(3, {18, 14});
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, P::Moved);
    // Both moves fall in one frame and add up: from (10, 10) to (18, 14) is (8, 4).
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(8, 4));
    in.touchMove(3, {18, 14});  // a report of the same place is no movement
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, P::Stationary);
    in.touchCancel(3);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, P::Canceled);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    in.touchUp(3, {0, 0});  // the platform's late up for a canceled touch is ignored
    // Raw id 99 never went down, so its move must not create a touch.
    in.touchMove(99, {0, 0});
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputState, MouseDownAndUpInOneFrameShowInTwoFrames) {
    InputState in;
    in.mouseMove({5, 5});
    in.mouseDown({10, 20});
    in.mouseMove({30, 40});
    in.mouseUp({30, 40});
    in.beginFrame();
    EXPECT_TRUE(in.mouseButtonDown());
    EXPECT_TRUE(in.mouseButton());
    EXPECT_FALSE(in.mouseButtonUp());
    // The press frame shows where the button went down. The later move to (30, 40) is held back
    // with the release, so a click lands where it was made.
    EXPECT_EQ(in.mousePosition(), glm::vec2(10, 20));
    in.beginFrame();
    EXPECT_FALSE(in.mouseButtonDown());
    EXPECT_FALSE(in.mouseButton());
    EXPECT_TRUE(in.mouseButtonUp());
    EXPECT_EQ(in.mousePosition(), glm::vec2(30, 40));
    in.beginFrame();
    EXPECT_FALSE(in.mouseButtonUp());
    in.mouseUp({1, 1});  // a release without a press only moves the pointer
    in.beginFrame();
    EXPECT_FALSE(in.mouseButtonUp());
    EXPECT_EQ(in.mousePosition(), glm::vec2(1, 1));
}

TEST(InputState, PlatformEventsAreConvertedToBottomLeftPixels) {
    InputState in;
    PlatformEvents ev;
    using T = PlatformEvent::Type;
    // Finger positions are fractions of the window with y counted from the top: 0.25 * 800 = 200
    // and (1 - 0.25) * 600 = 450.
    ev.push({T::FingerDown, 77, {0.25f, 0.25f}, {}});
    ev.push({T::FingerDown, 78, {1.1f, -0.1f}, {}});  // in a letterbox bar, outside the window
    ev.push({T::MouseMove, 0, {10, 20}, {}});
    in.applyPlatformEvents(ev, 800, 600);
    in.beginFrame();
    EXPECT_EQ(in.screenSize(), glm::ivec2(800, 600));
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touches()[0].position, glm::vec2(200, 450));
    // Positions outside the window are not clamped: 1.1 * 800 = 880 and (1 + 0.1) * 600 = 660. The
    // tolerance is there because 1.1f and 0.1f have no exact binary value.
    EXPECT_NEAR(in.touches()[1].position.x, 880, 1e-3);
    EXPECT_NEAR(in.touches()[1].position.y, 660, 1e-3);
    // Mouse positions arrive in pixels, so only y is flipped: 600 - 20 = 580.
    EXPECT_EQ(in.mousePosition(), glm::vec2(10, 580));

    // Losing focus cancels the touches, whose ups may never come.
    ev.clear();
    ev.push({T::FingerDown, 79, {0.5f, 0.5f}, {}});
    ev.push({T::FocusLost, 0, {}, {}});
    in.applyPlatformEvents(ev, 800, 600);
    in.beginFrame();
    // Finger 79 went down in the same batch as the focus loss, so it shows Began first and its
    // cancel a frame later. It gets id 2 because 0 and 1 are still listed.
    EXPECT_EQ(phases(in), (std::vector<std::pair<int, P>>{{0, P::Canceled}, {1, P::Canceled}, {2, P::Began}}));
    in.beginFrame();
    EXPECT_EQ(phases(in), (std::vector<std::pair<int, P>>{{2, P::Canceled}}));
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputState, PointerFollowsFingerZeroElseTheMouse) {
    InputState in;
    in.mouseDown({40, 40});
    in.beginFrame();
    auto p = in.pointer();
    EXPECT_TRUE(p.valid && p.down && p.held && !p.fromTouch);
    EXPECT_EQ(p.position, glm::vec2(40, 40));

    // The mouse button is still held here, yet the finger takes over the pointer.
    in.touchDown(12, {300, 300});
    in.beginFrame();
    p = in.pointer();
    EXPECT_TRUE(p.valid && p.down && p.fromTouch);
    EXPECT_EQ(p.position, glm::vec2(300, 300));
    in.touchCancel(12);
    in.beginFrame();
    p = in.pointer();
    // A cancel ends the hold without reporting an up, so code that acts on a release is not
    // triggered.
    EXPECT_TRUE(p.canceled && !p.held && !p.up);

    in.setMousePresent(false);  // a phone: no finger 0, no pointer, last finger place kept
    in.beginFrame();
    p = in.pointer();
    EXPECT_FALSE(p.valid);
    EXPECT_EQ(p.position, glm::vec2(300, 300));
}

TEST(InputState, KeysGoDownAreHeldAndGoUpOneChangeAFrame) {
    InputState in;
    in.keyDown("Left");
    in.keyUp("Left");  // a quick tap within one frame still shows its down
    in.keyDown("Right");
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown("Left"));
    EXPECT_TRUE(in.getKey("left"));  // letter case does not matter
    EXPECT_FALSE(in.getKeyUp("Left"));
    EXPECT_TRUE(in.getKeyDown("Right"));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown("Left"));
    EXPECT_TRUE(in.getKeyUp("Left"));
    EXPECT_FALSE(in.getKey("Left"));
    EXPECT_FALSE(in.getKeyDown("Right"));
    EXPECT_TRUE(in.getKey("Right"));

    // A second down while held and an up without a down change nothing.
    in.keyDown("Right");
    in.keyUp("Space");
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown("Right"));
    EXPECT_TRUE(in.getKey("Right"));
    EXPECT_FALSE(in.getKeyUp("Space"));
    EXPECT_FALSE(in.getKeyUp("Left"));

    // Losing focus releases what is held, and what was about to go down.
    PlatformEvents ev;
    using T = PlatformEvent::Type;
    PlatformEvent down;
    down.type = T::KeyDown;
    down.key = "A";
    ev.push(down);
    PlatformEvent lost;
    lost.type = T::FocusLost;
    ev.push(lost);
    in.applyPlatformEvents(ev, 800, 600);
    in.beginFrame();
    // Right was already held and goes up at once, while A must first show its down and goes up in
    // the next frame.
    EXPECT_TRUE(in.getKeyUp("Right"));
    EXPECT_TRUE(in.getKeyDown("A"));
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp("A"));
    EXPECT_FALSE(in.getKey("Right"));
    EXPECT_FALSE(in.getKey("A"));

    in.keyDown("B");
    // The reset also drops the key change still waiting for a frame, so B never shows as held.
    in.reset();
    in.beginFrame();
    EXPECT_FALSE(in.getKey("B"));
}

}  // namespace
}  // namespace engine
