/*
 * Turns linear progress into eased progress through one switch, evaluateEase, with helpers for
 * bounce, elastic and flash, whose curves take several steps. Nothing keeps state, so equal inputs
 * give equal results. Outside the elastic and flash families an Out curve is its In partner
 * mirrored, 1 - f(1 - t), and the InOut curves pass through 0.5 at t = 0.5.
 */
#include "engine/tween/easing.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four pieces of one parabola, each shifted along t and lifted so that neighbours meet at 1. At t
// = 1/2.75 the first piece gives 7.5625 / 2.75² = 1, and the second gives 0.5² + 0.75 = 1.
// Changing one constant alone opens a jump at a joint.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude and phase of the elastic swing; an amplitude below 1 would not reach the end.
void elasticParams(const EaseShape& shape, float defaultPeriod, float& a, float& p, float& s) {
    // Zero or a negative period selects the caller's default, 0.3 or 0.45.
    p = shape.period > 0 ? shape.period : defaultPeriod;
    a = shape.amplitude;
    if (a < 1.f) {
        a = 1.f;
        s = p / 4.f;
    } else {
        // Picks the phase s for which a * sin(s * 2π / p) is 1, so the wave cancels the constant 1
        // in OutElastic at t = 0. asin needs 1 / a to be at most 1, hence the clamp above; at a =
        // 1 this formula gives the same p / 4.
        s = p / (2.f * kPi) * std::asin(1.f / a);
    }
}

// A function of its own because InOutFlash also passes it to flash() as the shape of a leg.
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2; }

// The value travels start -> end -> start ... `flashes` times; each leg is shaped by `shape`.
template <typename F>
float flash(float t, int flashes, F shape) {
    const int n = std::max(1, flashes);
    const float u = t * static_cast<float>(n);
    int k = static_cast<int>(std::floor(u));
    float f = u - static_cast<float>(k);
    // At t = 1, u equals n and floor would begin a leg past the last one, so the end of the last
    // leg is used. With 2 flashes, t = 1 gives k = 1 and f = 1, and the result is 0, back at the
    // start.
    if (k >= n) {
        k = n - 1;
        f = 1.f;
    }
    const float v = shape(f);
    // Legs with an odd index run backwards. With 3 flashes and a linear shape, t = 0.6 gives u =
    // 1.8, so leg 1 is at 0.8 and the result is 0.2.
    return (k % 2 == 0) ? v : 1.f - v;
}

}  // namespace

float evaluateEase(Ease ease, float t, const EaseShape& shape) {
    // The clamp keeps the square roots of the Circ curves from going negative and lets the exact
    // tests for 0 and 1 below catch progress beyond either end.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return inOutQuad(t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        case Ease::InQuint: return std::pow(t, 5.f);
        case Ease::OutQuint: return 1 - std::pow(1 - t, 5.f);
        case Ease::InOutQuint: return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2;
        // The power alone would give 2^-10, about 0.001, at t = 0, so the start is pinned to
        // exactly 0; OutExpo pins its end for the same reason.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InElastic: {
            // The decaying factor is still about 0.001 at the far end of the swing, so both ends
            // are returned exactly.
            if (t == 0 || t == 1) return t;
            float a, p, s;
            elasticParams(shape, 0.3f, a, p, s);
            return -(a * std::pow(2.f, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p));
        }
        case Ease::OutElastic: {
            if (t == 0 || t == 1) return t;
            float a, p, s;
            elasticParams(shape, 0.3f, a, p, s);
            return a * std::pow(2.f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
        }
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            float a, p, s;
            elasticParams(shape, 0.45f, a, p, s);
            // u runs from -1 to 1 across the two halves. At u = 0 the wave is -1 / a, so both
            // formulas give 0.5 and the halves join.
            const float u = 2 * t - 1;
            const float wave = std::sin((u - s) * 2 * kPi / p);
            if (u < 0) return -0.5f * a * std::pow(2.f, 10 * u) * wave;
            return 0.5f * a * std::pow(2.f, -10 * u) * wave + 1;
        }
        case Ease::InBack: {
            // The bracket is negative while t is below s / (s + 1), which makes the pull back:
            // with the default 1.70158, t = 0.5 gives about -0.088.
            const float s = shape.overshoot;
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            const float s = shape.overshoot;
            const float u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged here, since each half covers only half the height.
            const float s = shape.overshoot * 1.525f;
            if (t < 0.5f) return (4 * t * t * ((s + 1) * 2 * t - s)) / 2;
            const float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        // Each half is a full bounce at half height: t = 0.25 gives (1 - outBounce(0.5)) / 2 = (1
        // - 0.765625) / 2, about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
        case Ease::Flash: return flash(t, shape.flashes, [](float f) { return f; });
        case Ease::InFlash: return flash(t, shape.flashes, [](float f) { return f * f; });
        case Ease::OutFlash: return flash(t, shape.flashes, [](float f) { return 1 - (1 - f) * (1 - f); });
        case Ease::InOutFlash: return flash(t, shape.flashes, inOutQuad);
    }
    // Reached when no case matches, so an enumerator added without a case here runs as linear.
    return t;
}

// The views point at string literals, so they stay valid for the whole run. A value without a case
// gives an empty view; a new enumerator needs a line here as well as in evaluateEase.
std::string_view easeName(Ease ease) {
    switch (ease) {
        case Ease::Linear: return "Linear";
        case Ease::InSine: return "InSine";
        case Ease::OutSine: return "OutSine";
        case Ease::InOutSine: return "InOutSine";
        case Ease::InQuad: return "InQuad";
        case Ease::OutQuad: return "OutQuad";
        case Ease::InOutQuad: return "InOutQuad";
        case Ease::InCubic: return "InCubic";
        case Ease::OutCubic: return "OutCubic";
        case Ease::InOutCubic: return "InOutCubic";
        case Ease::InQuart: return "InQuart";
        case Ease::OutQuart: return "OutQuart";
        case Ease::InOutQuart: return "InOutQuart";
        case Ease::InQuint: return "InQuint";
        case Ease::OutQuint: return "OutQuint";
        case Ease::InOutQuint: return "InOutQuint";
        case Ease::InExpo: return "InExpo";
        case Ease::OutExpo: return "OutExpo";
        case Ease::InOutExpo: return "InOutExpo";
        case Ease::InCirc: return "InCirc";
        case Ease::OutCirc: return "OutCirc";
        case Ease::InOutCirc: return "InOutCirc";
        case Ease::InElastic: return "InElastic";
        case Ease::OutElastic: return "OutElastic";
        case Ease::InOutElastic: return "InOutElastic";
        case Ease::InBack: return "InBack";
        case Ease::OutBack: return "OutBack";
        case Ease::InOutBack: return "InOutBack";
        case Ease::InBounce: return "InBounce";
        case Ease::OutBounce: return "OutBounce";
        case Ease::InOutBounce: return "InOutBounce";
        case Ease::Flash: return "Flash";
        case Ease::InFlash: return "InFlash";
        case Ease::OutFlash: return "OutFlash";
        case Ease::InOutFlash: return "InOutFlash";
    }
    return "";
}

}  // namespace engine
