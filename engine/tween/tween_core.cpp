/*
 * Keeps the tweens in parallel arrays (states, side records, float setters) that share one slot
 * index, while handles reach a slot through an entry number and a generation. Each step either
 * moves a tween straight through the middle of its loop or sends it through the full path of
 * delay, start, loop ends and completion. Start and change are settled when a tween starts, then
 * the eased fraction is turned into a value and written to the target. Killing only marks a slot;
 * compaction removes it later, when nothing is walking the arrays, so slot indices stay valid
 * during callbacks.
 */
#include "engine/tween/tween_core.hpp"

#include <algorithm>
#include <cmath>

namespace engine::detail {
namespace {
// Frame times add up in float steps; a loop that is this close to its end counts as ended.
constexpr double kEndSlack = 1e-6;
// Below this a tween counts as instant (and an infinite one plays one loop a step).
constexpr float kInstant = 1e-6f;
// Where a transform's own fields (position, rotation, scale, dirty mark) begin: one cache line.
constexpr std::size_t kTransformHot = sizeof(Component);

// How many channels of a Values the kind uses; the loops that mix, settle and round values stop
// there. Axis, Float, Alpha and Virtual keep their single number in channel 0.
int widthOf(TweenKind k) {
    switch (k) {
        case TweenKind::Vector:
        case TweenKind::Jump:
        case TweenKind::Rotation:
        case TweenKind::Vector3: return 3;
        case TweenKind::Colour: return 4;
        default: return 1;
    }
}

Vec3 vec3Of(const Values& v) { return {v[0], v[1], v[2]}; }
Values valuesOf(Vec3 v) { return {v.x, v.y, v.z, 0.f}; }
Values valuesOf(Color c) { return {c.r, c.g, c.b, c.a}; }

[[gnu::always_inline]] inline Vec3 readProperty(const Transform& t, TransformProperty p) {
    switch (p) {
        case TransformProperty::Position: return t.position();
        case TransformProperty::LocalPosition: return t.localPosition();
        case TransformProperty::LocalScale: return t.localScale();
    }
    return {};
}

[[gnu::always_inline]] inline void writeProperty(Transform& t, TransformProperty p, Vec3 v) {
    switch (p) {
        case TransformProperty::Position: t.setPosition(v); break;
        case TransformProperty::LocalPosition: t.setLocalPosition(v); break;
        case TransformProperty::LocalScale: t.setLocalScale(v); break;
    }
}

// Brings an angle difference into -180 to 180. std::fmod keeps the sign of its input, so both
// sides need a test: 350 becomes -10, -350 becomes 10, and 540 becomes 180 and stays there.
float wrap180(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

// In these modes the end argument is an amount to turn by, not an angle to reach, so there is no
// end value to swap or preset and the turn is composed with a start quaternion.
bool addMode(RotateMode m) { return m == RotateMode::WorldAxisAdd || m == RotateMode::LocalAxisAdd; }

// The curves that read their shape (the rest leave the side record alone).
bool shaped(Ease e) { return (e >= Ease::InElastic && e <= Ease::InOutBack) || e >= Ease::Flash; }

}  // namespace

// ------------------------------------------------------------------ table

void TweenPool::add(TweenState state, TweenExtra extra, std::uint32_t& entry, std::uint32_t& generation) {
    // A reused entry keeps the generation that compact() raised, so handles to its former tween no
    // longer match.
    if (freeEntries_.empty()) {
        entry = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({});
    } else {
        entry = freeEntries_.back();
        freeEntries_.pop_back();
    }
    entries_[entry].index = static_cast<std::uint32_t>(states_.size());
    generation = entries_[entry].generation;
    // The way back from slot to entry; compact() needs it to redirect the entry when the slot
    // moves.
    extra.entry = entry;
    state.waiting = extra.delayElapsed < extra.delay;
    // A target may be gone before its first step, and the deaths count says nothing of it then.
    if (state.hasTarget || state.hasLink) recheck_ = true;
    // The setter must be taken out before the record itself is moved on the next line. From here
    // on float writes go through setters_, not through the side record.
    setters_.push_back(std::move(extra.setFloat));
    extras_.push_back(std::move(extra));
    states_.push_back(state);
}

// Gives the slot behind a handle, or -1. The generation only changes in compact(), so a tween
// killed since then still matches and has to be ruled out by its killed mark.
int TweenPool::find(std::uint32_t entry, std::uint32_t generation) const {
    if (entry >= entries_.size() || entries_[entry].generation != generation) return -1;
    const std::uint32_t i = entries_[entry].index;
    return states_[i].killed ? -1 : static_cast<int>(i);
}

// Closes the gaps left by killed tweens and keeps the order of the others. With slot 1 of 0 to 3
// killed, slot 2 moves to 1 and 3 to 2, and the arrays shrink to three. Moving slots while someone
// is busy would make the indices they hold point at other tweens, so the work then waits with
// dirty_ still set.
void TweenPool::compact() {
    if (!dirty_ || busy_ > 0) return;
    dirty_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].killed) {
            Entry& e = entries_[extras_[i].entry];
            ++e.generation;  // its handles go quiet for good
            freeEntries_.push_back(extras_[i].entry);
            continue;
        }
        if (out != i) {
            states_[out] = states_[i];
            extras_[out] = std::move(extras_[i]);
            setters_[out] = std::move(setters_[i]);
        }
        // Handles hold the entry, not the slot, so this one update keeps them all working after a
        // move.
        entries_[extras_[out].entry].index = static_cast<std::uint32_t>(out);
        ++out;
    }
    states_.resize(out);
    extras_.shrink(out);
    setters_.shrink(out);
}

// The time already waited counts against the new delay: after 0.3 seconds of waiting, a delay cut
// to 0.2 ends the wait, while one raised to 0.5 leaves 0.2 to go.
void TweenPool::setDelay(std::uint32_t i, float seconds) {
    TweenExtra& x = extras_[i];
    x.delay = seconds;
    states_[i].waiting = x.delayElapsed < x.delay;
}

void TweenPool::setLink(std::uint32_t i, Object* owner) {
    extras_[i].link.assign(owner);
    states_[i].hasLink = owner != nullptr;
    // The owner may have died before it was linked, a death the count comparison in step() would
    // miss, so the next step looks at every target and link once.
    if (owner) recheck_ = true;
}

// The middle of a loop: no end, no start, no delay. Plain floats, positions and scales (the
// kinds a game makes by the thousand) are eased and written straight through; the rest, and
// any exact end inside a loop (Flash curves), take the full path.
void TweenPool::runningStep(std::uint32_t i) {
    if (!straightStep(i)) applyLoop(i, states_[i].elapsed / states_[i].duration, states_[i].completedLoops);
    if (states_[i].callbacks & kOnUpdate) call(i, kOnUpdate);
}

// Returns false before anything is written, so the caller can safely run the full path instead.
// Snapping needs rounding and Incremental needs a loop offset, which only that path applies.
bool TweenPool::straightStep(std::uint32_t i) {
    const TweenState& s = states_[i];
    if (s.snapping || s.loopType == LoopType::Incremental) return false;
    const double t = s.elapsed / s.duration;
    const bool backward = s.loopType == LoopType::Yoyo && (s.completedLoops & 1) != 0;
    const float lt = static_cast<float>(backward ? 1.0 - t : t);
    // A backward loop at elapsed 0 gives exactly 1, and rounding to float can also reach an end.
    // Those cases must land on the stored values, which applyLoop() takes care of.
    if (!(lt > 0.f && lt < 1.f)) return false;
    const float e = s.ease == Ease::Linear ? lt : eased(i, lt);
    if (e == 0.f || e == 1.f) return false;
    switch (s.kind) {
        case TweenKind::Vector:
            writeProperty(*s.transform, s.property,
                          {s.start[0] + s.change[0] * e, s.start[1] + s.change[1] * e, s.start[2] + s.change[2] * e});
            return true;
        case TweenKind::Axis: {
            Vec3 cur = readProperty(*s.transform, s.property);
            // Only this axis is replaced and the others are read fresh, so tweens of different
            // axes can run on one transform together.
            cur[s.axis] = s.start[0] + s.change[0] * e;
            writeProperty(*s.transform, s.property, cur);
            return true;
        }
        case TweenKind::Float:
        case TweenKind::Virtual:
            if (const auto& set = setters_[i]) set(s.start[0] + s.change[0] * e);
            return true;
        default: return false;
    }
}

// The side record is touched only for curves that use a shape, which keeps the common step within
// the state array.
float TweenPool::eased(std::uint32_t i, float t) const {
    const Ease ease = states_[i].ease;
    return shaped(ease) ? evaluateEase(ease, t, extras_[i].shape) : evaluateEase(ease, t);
}

void TweenPool::step(double dt, double realDt) {
    Busy busy(*this);
    // While no object has died since every target was last seen alive, none of them can be
    // gone, and the step need not look at them. A callback may destroy objects meanwhile: the
    // count is read again before each tween that has a target.
    const std::uint64_t deaths = Object::deaths();
    const bool checkAll = recheck_ || deaths != deathsSeen_;
    // Cleared before the walk, not after it, so that a tween made or linked by a callback during
    // this step can still ask for a check in the next one.
    recheck_ = false;
    deathsSeen_ = deaths;
    // Tweens made by callbacks are appended beyond n and wait for the next step.
    const std::size_t n = states_.size();
    constexpr std::size_t kAhead = 32;
    for (std::size_t k = 0; k < n; ++k) {
        // Targets lie wherever their objects are: ask for the fields a move writes a few
        // tweens early. Only addresses are handed over, nothing is read through them: a target
        // may be freed.
        if (k + kAhead < n) {
            if (const auto* t = reinterpret_cast<const char*>(states_[k + kAhead].transform)) {
                __builtin_prefetch(t + kTransformHot, 1);  // to be written
            }
        }
        const auto i = static_cast<std::uint32_t>(k);
        // This reference must not be used after runningStep() or advance(): their callbacks may
        // add tweens, and the state array may then move.
        TweenState& s = states_[i];
        if (s.killed) continue;
        if ((s.hasTarget || s.hasLink) && (checkAll || Object::deaths() != deaths) && lost(i)) {
            // Ended quietly, since onKill is not meant for a target that was destroyed.
            kill(i, false, true);
            continue;
        }
        const double d = s.realTime ? realDt : dt;
        // The common case, a tween in the middle of a loop, straight through; ends, starts and
        // delays take the full path.
        if (s.started && s.playing && !s.completed && !s.waiting && s.duration > kInstant &&
            s.elapsed + d + kEndSlack < s.duration) {
            s.elapsed += d;
            runningStep(i);
            continue;
        }
        advance(i, d);
    }
}

void TweenPool::forEach(const std::function<void(std::uint32_t)>& fn) {
    Busy busy(*this);
    // Tweens that fn adds lie beyond n and are not visited; those it kills keep their slots, so
    // the indices stay right.
    const std::size_t n = states_.size();
    for (std::size_t k = 0; k < n; ++k)
        if (!states_[k].killed) fn(static_cast<std::uint32_t>(k));
}

int TweenPool::activeCount() const {
    int n = 0;
    for (const TweenState& s : states_) n += s.killed ? 0 : 1;
    return n;
}

// Compares ids, never the target pointer, so it also works once the target is gone. As a game
// object it matches the tweens of that object's components too.
bool TweenPool::belongsTo(std::uint32_t i, std::uint64_t objectId, bool asGameObject) const {
    if (!states_[i].hasTarget) return false;
    const TweenExtra& x = extras_[i];
    return (asGameObject ? x.targetObjectId : x.targetId) == objectId;
}

void TweenPool::setCallback(std::uint32_t i, CallbackBit bit, Callback<> cb) {
    TweenExtra& x = extras_[i];
    Callback<>* slot = bit == kOnStart          ? &x.onStart
                       : bit == kOnUpdate       ? &x.onUpdate
                       : bit == kOnStepComplete ? &x.onStepComplete
                       : bit == kOnComplete     ? &x.onComplete
                                                : &x.onKill;
    *slot = std::move(cb);
    // The bit lets call() and runningStep() pass over an event without reading the side record.
    // Setting the same event again replaces the earlier callback.
    states_[i].callbacks |= bit;
}

void TweenPool::call(std::uint32_t i, CallbackBit bit) {
    if (!(states_[i].callbacks & bit)) return;
    TweenExtra& x = extras_[i];  // stays put while the callback adds tweens
    switch (bit) {
        case kOnStart: x.onStart(); break;
        case kOnUpdate: x.onUpdate(); break;
        case kOnStepComplete: x.onStepComplete(); break;
        case kOnComplete: x.onComplete(); break;
        case kOnKill: x.onKill(); break;
    }
}

// ------------------------------------------------------------------ values

Values TweenPool::read(std::uint32_t i) {
    // Whatever the axis, an Axis value comes back in channel 0. Without a getter a Float reads as
    // 0 and an Alpha as 1, and a Virtual tween starts from its given number.
    const TweenState& s = states_[i];
    TweenExtra& x = extras_[i];
    switch (s.kind) {
        case TweenKind::Vector: return valuesOf(readProperty(*s.transform, s.property));
        case TweenKind::Axis: return {readProperty(*s.transform, s.property)[s.axis], 0, 0, 0};
        case TweenKind::Jump: return valuesOf(s.local ? s.transform->localPosition() : s.transform->position());
        case TweenKind::Rotation:
            return valuesOf(s.local ? s.transform->localEulerAngles() : s.transform->eulerAngles());
        case TweenKind::Float: return {x.getFloat ? x.getFloat() : 0.f, 0, 0, 0};
        case TweenKind::Vector3: return valuesOf(x.getVec3 ? x.getVec3() : Vec3{});
        case TweenKind::Colour: return valuesOf(x.getColor ? x.getColor() : Color{});
        case TweenKind::Alpha: return {x.getColor ? x.getColor().a : 1.f, 0, 0, 0};
        case TweenKind::Virtual: return {x.virtualStart, 0, 0, 0};
        case TweenKind::Empty: break;
    }
    return {};
}

void TweenPool::write(std::uint32_t i, const Values& v) {
    const TweenState& s = states_[i];
    switch (s.kind) {
        case TweenKind::Vector: writeProperty(*s.transform, s.property, vec3Of(v)); return;
        case TweenKind::Axis: {
            Vec3 cur = readProperty(*s.transform, s.property);
            cur[s.axis] = v[0];
            writeProperty(*s.transform, s.property, cur);
            return;
        }
        case TweenKind::Jump:
            s.local ? s.transform->setLocalPosition(vec3Of(v)) : s.transform->setPosition(vec3Of(v));
            return;
        case TweenKind::Rotation: writeEuler(i, vec3Of(v)); return;
        case TweenKind::Empty: return;
        default: break;
    }
    // Getters and setters are the game's code: they may make tweens, so nothing of s is used after.
    TweenExtra& x = extras_[i];
    switch (s.kind) {
        case TweenKind::Float:
        case TweenKind::Virtual:
            if (const auto& set = setters_[i]) set(v[0]);
            break;
        case TweenKind::Vector3:
            if (x.setVec3) x.setVec3(vec3Of(v));
            break;
        case TweenKind::Colour:
            if (x.setColor) x.setColor({v[0], v[1], v[2], v[3]});
            break;
        case TweenKind::Alpha:
            // The setter takes a whole colour, so both functions are needed: the other channels
            // are read now and handed back as they are.
            if (x.getColor && x.setColor) {
                Color c = x.getColor();
                c.a = v[0];
                x.setColor(c);
            }
            break;
        default: break;
    }
}

void TweenPool::writeEuler(std::uint32_t i, Vec3 e) {
    const TweenState& s = states_[i];
    if (s.local) {
        s.transform->setLocalEulerAngles(e);
    } else {
        s.transform->setEulerAngles(e);
    }
}

// Works out end and change from a start that must already be set. From a start of 2 with an
// argument of 3, a relative tween ends at 5 with a change of 3, an absolute one at 3 with a change
// of 1.
void TweenPool::settle(std::uint32_t i) {
    TweenState& s = states_[i];
    const TweenExtra& x = extras_[i];
    const int w = widthOf(s.kind);
    if (s.kind == TweenKind::Rotation && addMode(x.mode)) {
        s.change = x.endArg;  // the amount to turn by: relative by nature
        return;
    }
    for (int k = 0; k < w; ++k) {
        // A swapped end wins over relative, because fromCurrent() has already used the argument to
        // build the start.
        extras_[i].end[k] = x.swapped ? x.swappedEnd[k] : (s.relative ? s.start[k] + x.endArg[k] : x.endArg[k]);
        s.change[k] = extras_[i].end[k] - s.start[k];
    }
    // From 350 to 10 the difference of -340 wraps to 20, so the turn runs up to 370 while the
    // stored end stays 10. That is why applyRotation() writes the stored end instead of start plus
    // change.
    if (s.kind == TweenKind::Rotation && x.mode == RotateMode::Fast)
        for (int k = 0; k < 3; ++k) s.change[k] = wrap180(s.change[k]);
}

// The flag keeps startup() from reading the target over this value. Before the start, settling is
// left to startup(), so options chained later still count; afterwards it has to be redone at once.
void TweenPool::presetStart(std::uint32_t i, const Values& v) {
    states_[i].start = v;
    extras_[i].hasStart = true;
    if (states_[i].started) settle(i);
}

void TweenPool::startup(std::uint32_t i) {
    const TweenKind kind = states_[i].kind;
    if (kind == TweenKind::Empty) return;
    if (kind == TweenKind::Rotation && addMode(extras_[i].mode)) {
        const TweenState& s = states_[i];
        extras_[i].startQ = s.local ? s.transform->localRotation() : s.transform->rotation();
        // The Euler angles are kept beside the quaternion so that an exact return to the start can
        // write them back unchanged.
        states_[i].start = read(i);
    } else if (!extras_[i].hasStart) {
        const Values v = read(i);  // a getter may make tweens: read before taking s
        states_[i].start = v;
    }
    settle(i);
}

// The start value is read at this point, after the delay, so a target moved while the tween was
// waiting is eased from where it then stands.
void TweenPool::ensureStarted(std::uint32_t i) {
    if (states_[i].started) return;
    startup(i);
    states_[i].started = true;
}

bool TweenPool::fromCurrent(std::uint32_t i, bool rel) {
    Busy busy(*this);
    const TweenKind kind = states_[i].kind;
    if (kind == TweenKind::Empty) return false;
    if (kind == TweenKind::Rotation && addMode(extras_[i].mode)) return false;
    const Values current = read(i);
    Values start{};
    const TweenExtra& x = extras_[i];
    // With a current value of 5 and an argument of 2, the tween starts at 2, or at 7 when
    // relative, and ends at 5.
    for (int k = 0; k < 4; ++k) start[k] = rel ? current[k] + x.endArg[k] : x.endArg[k];
    if (kind == TweenKind::Rotation) {
        // Rotations settle with the swap already in place.
        extras_[i].swapped = true;
        extras_[i].swappedEnd = current;
        presetStart(i, start);
    } else {
        presetStart(i, start);
        extras_[i].swapped = true;
        extras_[i].swappedEnd = current;
    }
    write(i, start);
    return true;
}

// Returns false, with the tween and its target untouched, when the value's type does not suit the
// kind. Otherwise the target is written at once, even if a delay is still to come.
bool TweenPool::fromValue(std::uint32_t i, const TweenValue& value) {
    Busy busy(*this);
    const TweenKind kind = states_[i].kind;
    Values v{};
    switch (kind) {
        case TweenKind::Empty: return false;
        case TweenKind::Rotation: {
            if (addMode(extras_[i].mode)) return false;
            const Vec3* p = std::get_if<Vec3>(&value);
            if (!p) return false;
            v = valuesOf(*p);
            break;
        }
        case TweenKind::Colour: {
            const Color* c = std::get_if<Color>(&value);
            if (!c) return false;
            v = valuesOf(*c);
            break;
        }
        default:
            if (widthOf(kind) == 3) {
                if (const Vec3* p = std::get_if<Vec3>(&value)) {
                    v = valuesOf(*p);
                } else if (const float* f = std::get_if<float>(&value)) {  // a uniform scale
                    v = valuesOf(Vec3(*f));
                } else {
                    return false;
                }
            } else {
                const float* f = std::get_if<float>(&value);
                if (!f) return false;
                v[0] = *f;
            }
    }
    presetStart(i, v);
    write(i, v);
    return true;
}

// ------------------------------------------------------------------ stepping

void TweenPool::applyRotation(std::uint32_t i, float e, int offset, Exact exact) {
    const TweenState& s = states_[i];
    const TweenExtra& x = extras_[i];
    const float k = static_cast<float>(offset);
    if (exact == Exact::Start && offset == 0) {
        writeEuler(i, vec3Of(s.start));  // exactly as it was, not through a quaternion
        return;
    }
    // How many times the whole change has been applied: halfway through the third incremental loop
    // of 90 degrees it is 2.5, a turn of 225 degrees.
    const float p = k + (exact == Exact::End ? 1.f : exact == Exact::Start ? 0.f : e);
    const Vec3 start = vec3Of(s.start), change = vec3Of(s.change);
    if (addMode(x.mode)) {
        const Quat turn = eulerToQuat(change * p);
        // The side on which the turn is multiplied chooses its axes: before the start rotation it
        // turns about the outer axes, after it about the object's own.
        const Quat q = x.mode == RotateMode::WorldAxisAdd ? turn * x.startQ : x.startQ * turn;
        if (s.local) {
            s.transform->setLocalRotation(q);
        } else {
            s.transform->setRotation(q);
        }
        return;
    }
    // The exact end is the angle asked for (for Fast it may differ from start + change by 360).
    writeEuler(i, exact == Exact::End && offset == 0 ? vec3Of(extras_[i].end) : start + change * p);
}

void TweenPool::apply(std::uint32_t i, float e, int offset, Exact exact) {
    const TweenState& s = states_[i];
    if (s.kind == TweenKind::Empty) return;
    if (s.kind == TweenKind::Rotation) {
        applyRotation(i, e, offset, exact);
        return;
    }
    const float k = static_cast<float>(offset);
    const int w = widthOf(s.kind);
    Values v{};
    // Exact ends use the stored numbers, free of the rounding in start plus change. For an
    // incremental tween from 1 to 3, loop 2 is at 1 + 2 * 2.5 = 6 halfway and ends at 3 + 2 * 2 =
    // 7, where loop 3 starts.
    for (int c = 0; c < w; ++c)
        v[c] = exact == Exact::End     ? (offset ? extras_[i].end[c] + s.change[c] * k : extras_[i].end[c])
               : exact == Exact::Start ? (offset ? s.start[c] + s.change[c] * k : s.start[c])
                                       : s.start[c] + s.change[c] * (k + e);
    if (s.kind == TweenKind::Jump && exact == Exact::None) {
        const TweenExtra& x = extras_[i];
        // With two jumps, e = 0.25 gives f = 0.5 and the full height, and e = 0.5 gives f = 0,
        // back on the line between the hops. Exact ends skip this because the arc is zero there.
        const float u = e * static_cast<float>(x.jumps);
        const float f = u - std::floor(u);
        v[1] += x.power * 4.f * f * (1.f - f);  // one parabola of height `power` per jump
    }
    if (s.snapping)
        for (int c = 0; c < w; ++c) v[c] = std::round(v[c]);
    write(i, v);
}

// Takes the fraction t of a loop counted from 0. A Yoyo loop with an odd number runs on 1 - t, so
// its end at t = 1 lands on the start value.
void TweenPool::applyLoop(std::uint32_t i, double t, int loop) {
    const TweenState& s = states_[i];
    const bool backward = s.loopType == LoopType::Yoyo && loop % 2 == 1;
    const float lt = static_cast<float>(backward ? 1.0 - t : t);
    float e = s.ease == Ease::Linear ? lt : evaluateEase(s.ease, lt, extras_[i].shape);
    // Only the ends of a loop are rounded. In mid-loop a curve such as OutBack may pass close to 1
    // on its way, and snapping it there would show as a jolt.
    if (lt <= 0.f || lt >= 1.f) {
        // The curves end on 0 or 1 up to rounding; land exactly on the stored values.
        if (std::abs(e - 1.f) < 1e-4f) e = 1.f;
        if (std::abs(e) < 1e-4f) e = 0.f;
    }
    const Exact exact = e == 1.f ? Exact::End : (e == 0.f ? Exact::Start : Exact::None);
    apply(i, e, s.loopType == LoopType::Incremental ? loop : 0, exact);
}

void TweenPool::advance(std::uint32_t i, double dt) {
    {
        const TweenState& s = states_[i];
        if (s.killed || s.completed || !s.playing) return;
    }
    // complete(), kill() and restart() raise the version. A restart from a callback leaves the
    // tween alive and playing, so the version is the only sign that the work below is out of date.
    const unsigned v = extras_[i].version;
    // Callbacks may kill, restart or make tweens (the array may move): always look again.
    auto interrupted = [&] {
        const TweenState& s = states_[i];
        return s.killed || !s.playing || extras_[i].version != v;
    };

    if (states_[i].waiting) {
        TweenExtra& x = extras_[i];
        x.delayElapsed += dt;
        if (x.delayElapsed < x.delay) return;
        // Time beyond the delay goes into the first loop: with a delay of 0.2, 0.19 waited and a
        // step of 0.016, the tween starts with 0.006 already to play.
        dt = x.delayElapsed - x.delay;
        x.delayElapsed = x.delay;
        states_[i].waiting = false;
    }
    if (!states_[i].started) {
        // The start is read before onStart runs, so a callback that moves the target does not
        // change where the tween starts.
        ensureStarted(i);
        call(i, kOnStart);
        if (interrupted()) return;
    }

    // Kept apart because the loop below takes off one duration per pass: with none to take off, an
    // infinite tween would never leave it.
    if (states_[i].duration <= kInstant) {
        applyLoop(i, 1.0, states_[i].completedLoops);
        TweenState& s = states_[i];
        ++s.completedLoops;
        const bool last = !extras_[i].infinite();
        if (last) s.completed = true;
        call(i, kOnUpdate);
        if (interrupted()) return;
        call(i, kOnStepComplete);
        if (interrupted() || !last) return;
        call(i, kOnComplete);
        if (!interrupted() && states_[i].autoKill) kill(i, false);
        return;
    }

    states_[i].elapsed += dt;
    // One long step may end several loops: with a duration of 0.5, 1.6 seconds elapsed end three
    // loops and leave 0.1 for the fourth. Each ended loop makes its own callbacks.
    while (states_[i].elapsed + kEndSlack >= states_[i].duration) {
        applyLoop(i, 1.0, states_[i].completedLoops);
        TweenState& s = states_[i];
        // The slack can end a loop slightly early, which would leave a tiny negative remainder.
        s.elapsed = std::max(0.0, s.elapsed - s.duration);
        ++s.completedLoops;
        const bool last = !extras_[i].infinite() && s.completedLoops >= extras_[i].loopCount();
        if (last) {
            // Marked before the callbacks, so they see a completed tween and a restart made from
            // one of them can clear the mark again.
            s.completed = true;
            s.elapsed = s.duration;
        }
        call(i, kOnUpdate);
        if (interrupted()) return;
        call(i, kOnStepComplete);
        if (interrupted()) return;
        if (last) {
            call(i, kOnComplete);
            if (!interrupted() && states_[i].autoKill) kill(i, false);
            return;
        }
    }
    // The remainder is shown in the same step, so the target does not rest on the loop's end for a
    // frame. A step that ends a loop and goes on therefore calls onUpdate once more here.
    applyLoop(i, states_[i].elapsed / states_[i].duration, states_[i].completedLoops);
    call(i, kOnUpdate);
}

void TweenPool::complete(std::uint32_t i) {
    Busy busy(*this);
    if (states_[i].killed || states_[i].completed) return;
    if (lost(i)) {
        kill(i, false, true);
        return;
    }
    if (extras_[i].infinite()) return;
    // A tween completed before its first step still needs its start and end values, but onStart is
    // not called for it.
    ensureStarted(i);
    ++extras_[i].version;
    // Aims at the last loop, not simply at the end value: a Yoyo tween of two loops finishes back
    // at its start.
    applyLoop(i, 1.0, extras_[i].loopCount() - 1);
    TweenState& s = states_[i];
    s.completedLoops = extras_[i].loopCount();
    s.completed = true;
    s.elapsed = s.duration;
    // Counts the delay as fully waited, so the tween is no longer seen as waiting.
    extras_[i].delayElapsed = extras_[i].delay;
    s.waiting = false;
    call(i, kOnComplete);
    if (!states_[i].killed && states_[i].autoKill) kill(i, false);
}

void TweenPool::kill(std::uint32_t i, bool completeFirst, bool quiet) {
    Busy busy(*this);
    if (states_[i].killed) return;
    if (completeFirst && !quiet) complete(i);
    // Completing may already have killed the tween through auto-kill or a callback; going on would
    // call onKill twice.
    if (states_[i].killed) return;
    TweenState& s = states_[i];
    // Marked before onKill runs, so a kill made from inside that callback returns at once. The
    // slot itself stays in place until compact().
    s.killed = true;
    s.playing = false;
    ++extras_[i].version;
    dirty_ = true;
    if (!quiet && !lost(i)) call(i, kOnKill);
}

void TweenPool::restart(std::uint32_t i, bool includeDelay) {
    if (states_[i].killed) return;
    if (lost(i)) {
        kill(i, false, true);
        return;
    }
    Busy busy(*this);
    ++extras_[i].version;
    // A tween that has not started has no start value to go back to, so its target is left alone.
    if (states_[i].started) applyLoop(i, 0.0, 0);
    TweenState& s = states_[i];
    s.elapsed = 0;
    s.completedLoops = 0;
    s.completed = false;
    s.playing = true;
    TweenExtra& x = extras_[i];
    // Only the delay and the loops begin anew. The tween still counts as started, so its start
    // value is kept, not read again, and onStart does not run a second time.
    x.delayElapsed = includeDelay ? 0.0 : static_cast<double>(x.delay);
    s.waiting = x.delayElapsed < x.delay;
}

}  // namespace engine::detail
