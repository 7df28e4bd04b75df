// Easing curves: every curve starts at 0 and ends at 1; known midpoints as a table.
#include <gtest/gtest.h>

#include "engine/tween/easing.hpp"
#include "engine/tween/tween_registry.hpp"

using namespace engine;

// Checks evaluateEase as a plain mapping from progress to eased progress, with no world or frames.
// The registered enum names supply the curves for the end checks, a table gives inner points, and
// the last tests cover out-of-range input and the optional EaseShape. Values between the ends may
// leave 0 to 1, as Back and Elastic do.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const auto& [name, ease] : EnumNames<Ease>::values()) {
        EXPECT_FLOAT_EQ(evaluateEase(ease, 0.f), 0.f) << name;
        EXPECT_NEAR(evaluateEase(ease, 1.f), 1.f, 1e-5f) << name;
        EXPECT_EQ(easeName(ease), name);
    }
}

TEST(Easing, KnownMidpoints) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // Out rows mirror In rows as 1 - in(1 - t): InQuad gives 0.5^2 = 0.25, so OutQuad gives 0.75.
    // InOut curves squeeze the In curve into the first half, so InOutQuad at 0.25 is 0.25 / 2 =
    // 0.125.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.292893f},      {Ease::OutSine, 0.5f, 0.707107f},
        {Ease::InOutSine, 0.25f, 0.146447f},
        {Ease::InQuad, 0.5f, 0.25f},          {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},     {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},       {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},      {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InExpo, 0.5f, 0.03125f},       {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InCirc, 0.5f, 0.133975f},      {Ease::OutCirc, 0.5f, 0.866025f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},    {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InElastic, 0.5f, -0.015625f},  {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::InBounce, 0.5f, 0.234375f},    {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.5f, 0.5f},
        // One flash: the curves of the Quad family (docs/tweens.md).
        {Ease::Flash, 0.5f, 0.5f},            {Ease::InFlash, 0.5f, 0.25f},
        {Ease::OutFlash, 0.5f, 0.75f},        {Ease::InOutFlash, 0.25f, 0.125f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f) << easeName(c.ease) << " at " << c.t;
}

TEST(Easing, OutsideZeroToOneIsClamped) {
    // Unclamped, 1 - (1 - t)^2 would give -3 here and 0 for t = 2.
    EXPECT_FLOAT_EQ(evaluateEase(Ease::OutQuad, -1.f), 0.f);
    EXPECT_FLOAT_EQ(evaluateEase(Ease::OutQuad, 2.f), 1.f);
}

TEST(Easing, ShapesChangeOvershootSwingAndFlashes) {
    EaseShape noOvershoot;
    noOvershoot.overshoot = 0;
    // With overshoot s the curve is (s + 1)t^3 - s t^2, so s = 0 leaves 0.5^3 = 0.125.
    EXPECT_NEAR(evaluateEase(Ease::InBack, 0.5f, noOvershoot), 0.125f, 1e-6f);  // InCubic

    EaseShape twoFlashes;
    twoFlashes.flashes = 2;  // start -> end -> start
    // Each flash takes half of t, so the peak is at 0.5 and the second flash leads back to 0.
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.5f, twoFlashes), 1.f, 1e-6f);
    EXPECT_NEAR(evaluateEase(Ease::Flash, 0.25f, twoFlashes), 0.5f, 1e-6f);
    EXPECT_NEAR(evaluateEase(Ease::Flash, 1.f, twoFlashes), 0.f, 1e-6f);
    EXPECT_NEAR(evaluateEase(Ease::InFlash, 0.75f, twoFlashes), 0.75f, 1e-6f);  // 1 - 0.5^2

    EaseShape wide;
    wide.period = 0.6f;
    // Compared inside the range, because elastic curves meet at the ends whatever their period.
    EXPECT_NE(evaluateEase(Ease::OutElastic, 0.3f, wide), evaluateEase(Ease::OutElastic, 0.3f));
}
