#pragma once
// Easing curves: the Penner set, Linear and the Flash family (docs/tweens.md has the table).
// Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between.
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

/// The ease a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Shape parameters of the curves that take one; the defaults are the classic values.
struct EaseShape {
    /// Back: how far it overshoots.
    float overshoot = 1.70158f;
    /// Elastic: height of the swing (values below 1 count as 1).
    float amplitude = 1.f;
    /// Elastic: length of one swing as a part of the whole; 0 = 0.3 (0.45 for InOutElastic).
    float period = 0.f;
    /// Flash family: how many times the value travels between start and end (odd ends at the
    /// end, even back at the start).
    int flashes = 1;
};

/// The eased progress for a linear progress `t` (0..1).
float evaluateEase(Ease ease, float t, const EaseShape& shape = {});

/// "OutQuad" for Ease::OutQuad.
std::string_view easeName(Ease ease);

}  // namespace engine
