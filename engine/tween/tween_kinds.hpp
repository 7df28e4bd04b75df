#pragma once
// The kinds of tween: a value read and written through the target (transform properties,
// getter/setter pairs, an alpha channel, a plain float), rotations with their modes, jumps
// and delayed calls. Only the tween floor includes this header.
#include <functional>

#include "engine/core/transform.hpp"
#include "engine/tween/tween_core.hpp"

namespace engine::detail {

Color operator+(const Color& a, const Color& b);
Color operator-(const Color& a, const Color& b);
Color operator*(const Color& a, float s);
float roundValue(float v);
Vec3 roundValue(Vec3 v);
Color roundValue(Color c);

/// Converts a from() value to the kind's value type; false when it does not fit.
bool convertValue(const TweenValue& in, float& out);
bool convertValue(const TweenValue& in, Vec3& out);
bool convertValue(const TweenValue& in, Color& out);

/// A value of type V eased from its start to its end, read and written by the subclass.
template <typename V>
class ValueCore : public TweenCore {
public:
    ValueCore(Object* target, float duration, V end) : TweenCore(target, duration), endArg_(end) {}

    bool fromCurrent(bool rel) override {
        const V current = read();
        presetStart(rel ? current + endArg_ : endArg_);
        swapped_ = true;
        swappedEnd_ = current;
        write(start_);
        return true;
    }
    bool fromValue(const TweenValue& value) override {
        V v{};
        if (!convertValue(value, v)) return false;
        presetStart(v);
        write(v);
        return true;
    }

protected:
    virtual V read() = 0;
    virtual void write(const V& v) = 0;
    /// Shapes the eased value before it is written (the arcs of a jump).
    virtual V adjust(V v, float /*e*/, Exact /*exact*/) { return v; }

    /// The start value is fixed now instead of being read when the tween starts.
    void presetStart(V v) {
        start_ = v;
        hasStart_ = true;
        if (started) settle();
    }
    void startup() override {
        if (!hasStart_) start_ = read();
        settle();
    }
    void apply(float e, int offset, Exact exact) override {
        const float k = static_cast<float>(offset);
        V v = exact == Exact::End     ? (offset ? end_ + change_ * k : end_)
              : exact == Exact::Start ? (offset ? start_ + change_ * k : start_)
                                      : start_ + change_ * (k + e);
        v = adjust(v, e, exact);
        if (snapping) v = roundValue(v);
        write(v);
    }

private:
    void settle() {
        end_ = swapped_ ? swappedEnd_ : (relative ? start_ + endArg_ : endArg_);
        change_ = end_ - start_;
    }
    V endArg_{};
    V start_{}, end_{}, change_{};
    V swappedEnd_{};
    bool hasStart_ = false;
    bool swapped_ = false;
};

enum class TransformProperty { Position, LocalPosition, LocalScale };
Vec3 readProperty(const Transform& t, TransformProperty p);
void writeProperty(Transform& t, TransformProperty p, Vec3 v);

/// Position or scale, all three axes.
class TransformVectorCore final : public ValueCore<Vec3> {
public:
    TransformVectorCore(Transform& t, TransformProperty p, Vec3 end, float duration)
        : ValueCore(&t, duration, end), t_(t), p_(p) {}

protected:
    Vec3 read() override { return readProperty(t_, p_); }
    void write(const Vec3& v) override { writeProperty(t_, p_, v); }

private:
    Transform& t_;
    TransformProperty p_;
};

/// Position or scale, one axis; the other two are left as they are at each step.
class TransformAxisCore final : public ValueCore<float> {
public:
    TransformAxisCore(Transform& t, TransformProperty p, int axis, float end, float duration)
        : ValueCore(&t, duration, end), t_(t), p_(p), axis_(axis) {}

protected:
    float read() override { return readProperty(t_, p_)[axis_]; }
    void write(const float& v) override {
        Vec3 cur = readProperty(t_, p_);
        cur[axis_] = v;
        writeProperty(t_, p_, cur);
    }

private:
    Transform& t_;
    TransformProperty p_;
    int axis_;
};

/// Any value through a getter and a setter.
template <typename V>
class FunctionCore final : public ValueCore<V> {
public:
    FunctionCore(Object* target, std::function<V()> get, std::function<void(V)> set, V end, float duration)
        : ValueCore<V>(target, duration, end), get_(std::move(get)), set_(std::move(set)) {}

protected:
    V read() override { return get_ ? get_() : V{}; }
    void write(const V& v) override {
        if (set_) set_(v);
    }

private:
    std::function<V()> get_;
    std::function<void(V)> set_;
};

/// The alpha of a colour; red, green and blue are read fresh and kept.
class AlphaCore final : public ValueCore<float> {
public:
    AlphaCore(Object* target, std::function<Color()> get, std::function<void(Color)> set, float end, float duration)
        : ValueCore(target, duration, end), get_(std::move(get)), set_(std::move(set)) {}

protected:
    float read() override { return get_ ? get_().a : 1.f; }
    void write(const float& a) override {
        if (!get_ || !set_) return;
        Color c = get_();
        c.a = a;
        set_(c);
    }

private:
    std::function<Color()> get_;
    std::function<void(Color)> set_;
};

/// A float from a fixed start, handed to a function.
class VirtualFloatCore final : public ValueCore<float> {
public:
    VirtualFloatCore(Object* target, float start, float end, float duration, std::function<void(float)> fn)
        : ValueCore(target, duration, end), start_(start), fn_(std::move(fn)) {
        presetStart(start);
    }

protected:
    float read() override { return start_; }
    void write(const float& v) override {
        if (fn_) fn_(v);
    }

private:
    float start_;
    std::function<void(float)> fn_;
};

/// World or local rotation in Euler degrees, with the rotate modes.
class RotationCore final : public TweenCore {
public:
    RotationCore(Transform& t, bool local, Vec3 end, float duration, RotateMode mode)
        : TweenCore(&t, duration), t_(t), local_(local), mode_(mode), endArg_(end) {}
    bool fromCurrent(bool rel) override;
    bool fromValue(const TweenValue& value) override;

protected:
    void startup() override;
    void apply(float e, int offset, Exact exact) override;

private:
    [[nodiscard]] bool addMode() const { return mode_ == RotateMode::WorldAxisAdd || mode_ == RotateMode::LocalAxisAdd; }
    [[nodiscard]] Vec3 currentEuler() const { return local_ ? t_.localEulerAngles() : t_.eulerAngles(); }
    void writeEuler(Vec3 e);
    void settle();

    Transform& t_;
    bool local_;
    RotateMode mode_;
    Vec3 endArg_;
    Vec3 start_{}, end_{}, change_{};
    Vec3 swappedEnd_{};
    Quat startQ_{1, 0, 0, 0};
    bool hasStart_ = false;
    bool swapped_ = false;
};

/// Hops along a straight line: `jumps` arcs of height `power` over the eased progress.
class JumpCore final : public ValueCore<Vec3> {
public:
    JumpCore(Transform& t, bool local, Vec3 end, float power, int jumps, float duration)
        : ValueCore(&t, duration, end), t_(t), local_(local), power_(power), jumps_(jumps < 1 ? 1 : jumps) {}

protected:
    Vec3 read() override { return local_ ? t_.localPosition() : t_.position(); }
    void write(const Vec3& v) override { local_ ? t_.setLocalPosition(v) : t_.setPosition(v); }
    Vec3 adjust(Vec3 v, float e, Exact exact) override;

private:
    Transform& t_;
    bool local_;
    float power_;
    int jumps_;
};

/// Nothing to move: only its time and its callbacks (delayed calls).
class EmptyCore final : public TweenCore {
public:
    using TweenCore::TweenCore;
};

}  // namespace engine::detail
