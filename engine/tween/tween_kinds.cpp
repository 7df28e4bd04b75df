/*
 * Carries the arithmetic for tweened values, rotations and jumps. The colour operators and the
 * roundValue() and convertValue() overloads let the ValueCore template treat float, Vec3 and Color
 * alike. A rotation first fixes start_, either in startup() or ahead of it through fromCurrent()
 * or fromValue(). settle() then derives the change from it, and apply() writes start plus a share
 * of that change.
 */
#include "engine/tween/tween_kinds.hpp"

#include <cmath>

namespace engine::detail {

// Channels are not clamped, alpha included: a change from 0.8 to 0.2 has to stay -0.6 for the fade
// to run downwards.
Color operator+(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color operator-(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
Color operator*(const Color& a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }
float roundValue(float v) { return std::round(v); }
Vec3 roundValue(Vec3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
Color roundValue(Color c) { return {std::round(c.r), std::round(c.g), std::round(c.b), std::round(c.a)}; }

// In all three overloads `out` is written only when the result is true.
bool convertValue(const TweenValue& in, float& out) {
    if (const float* f = std::get_if<float>(&in)) {
        out = *f;
        return true;
    }
    return false;
}
bool convertValue(const TweenValue& in, Vec3& out) {
    if (const Vec3* v = std::get_if<Vec3>(&in)) {
        out = *v;
        return true;
    }
    if (const float* f = std::get_if<float>(&in)) {  // a uniform scale
        out = Vec3(*f);
        return true;
    }
    return false;
}
bool convertValue(const TweenValue& in, Color& out) {
    if (const Color* c = std::get_if<Color>(&in)) {
        out = *c;
        return true;
    }
    return false;
}

Vec3 readProperty(const Transform& t, TransformProperty p) {
    switch (p) {
        case TransformProperty::Position: return t.position();
        case TransformProperty::LocalPosition: return t.localPosition();
        case TransformProperty::LocalScale: return t.localScale();
    }
    return {};
}

void writeProperty(Transform& t, TransformProperty p, Vec3 v) {
    switch (p) {
        case TransformProperty::Position: t.setPosition(v); break;
        case TransformProperty::LocalPosition: t.setLocalPosition(v); break;
        case TransformProperty::LocalScale: t.setLocalScale(v); break;
    }
}

// ------------------------------------------------------------------ rotation

namespace {
// fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270 becomes
// -90, while 180 and -180 stay as they are.
float wrap180(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}
}  // namespace

// Swaps the ends: the present angle becomes the end. With y at 10 and an argument of 90, the turn
// runs from 90 to 10, or from 100 to 10 when `rel` is set. The add modes refuse, as their argument
// is an amount and not an angle.
bool RotationCore::fromCurrent(bool rel) {
    if (addMode()) return false;
    const Vec3 current = currentEuler();
    start_ = rel ? current + endArg_ : endArg_;
    hasStart_ = true;
    swapped_ = true;
    swappedEnd_ = current;
    if (started) settle();
    writeEuler(start_);
    return true;
}

// Takes a Vec3 and nothing else; a single float is not spread over the axes here.
bool RotationCore::fromValue(const TweenValue& value) {
    if (addMode()) return false;
    const Vec3* v = std::get_if<Vec3>(&value);
    if (!v) return false;
    start_ = *v;
    hasStart_ = true;
    if (started) settle();
    writeEuler(start_);
    return true;
}

void RotationCore::settle() {
    if (addMode()) {
        change_ = endArg_;  // the amount to turn by: relative by nature
        return;
    }
    end_ = swapped_ ? swappedEnd_ : (relative ? start_ + endArg_ : endArg_);
    change_ = end_ - start_;
    // Takes the short way round: from 350 to 10 the change is -340, which wraps to 20.
    if (mode_ == RotateMode::Fast)
        for (int i = 0; i < 3; ++i) change_[i] = wrap180(change_[i]);
}

void RotationCore::startup() {
    if (addMode()) {
        // Each step turns from this fixed rotation, so nothing accumulates from step to step.
        startQ_ = local_ ? t_.localRotation() : t_.rotation();
        start_ = currentEuler();
    } else if (!hasStart_) {
        start_ = currentEuler();
    }
    settle();
}

void RotationCore::writeEuler(Vec3 e) {
    if (local_) {
        t_.setLocalEulerAngles(e);
    } else {
        t_.setEulerAngles(e);
    }
}

void RotationCore::apply(float e, int offset, Exact exact) {
    const float k = static_cast<float>(offset);
    if (exact == Exact::Start && offset == 0) {
        writeEuler(start_);  // exactly as it was, not through a quaternion
        return;
    }
    // Counts whole changes: offset 2 at e = 0.5 gives 2.5 times the change.
    const float p = k + (exact == Exact::End ? 1.f : exact == Exact::Start ? 0.f : e);
    if (addMode()) {
        const Quat turn = eulerToQuat(change_ * p);
        // Multiplying on the left turns about the outer axes, on the right about the object's own.
        const Quat q = mode_ == RotateMode::WorldAxisAdd ? turn * startQ_ : startQ_ * turn;
        if (local_) {
            t_.setLocalRotation(q);
        } else {
            t_.setRotation(q);
        }
        return;
    }
    // The exact end is the angle asked for (for Fast it may differ from start + change by 360).
    writeEuler(exact == Exact::End && offset == 0 ? end_ : start_ + change_ * p);
}

// ------------------------------------------------------------------ jump

Vec3 JumpCore::adjust(Vec3 v, float e, Exact exact) {
    // The exact ends stay on the line, untouched by rounding in the arc.
    if (exact != Exact::None) return v;
    // With two jumps, e = 0.25 gives f = 0.5 and the full height; e = 0.5 gives f = 0, back on the
    // line.
    const float u = e * static_cast<float>(jumps_);
    const float f = u - std::floor(u);
    v.y += power_ * 4.f * f * (1.f - f);  // one parabola of height `power` per jump
    return v;
}

}  // namespace engine::detail
