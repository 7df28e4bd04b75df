/*
 * Implements the tween handle and the free functions that make tweens or act on many at once. A
 * maker fills a step record and a side record, and commit hands both to the world's TweenService,
 * which returns a Tween. That handle holds the pool weakly, with an entry and a generation, and
 * live() resolves them afresh on each call. On a handle whose tween is gone, setters and controls
 * do nothing and queries return a default. The bulk functions need no handles: they walk the pool
 * through forMatching, choosing tweens by target or id.
 */
#include "engine/tween/tween.hpp"

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween_core.hpp"
#include "engine/tween/tween_service.hpp"

namespace engine {

using detail::TweenKind;
using detail::TweenPool;
using detail::TweenState;

// A string id comes back as it is and a number in decimal, so the number 7 and the string "7" read
// the same here. An id holding neither gives an empty string.
std::string TweenId::text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    if (const auto* i = std::get_if<long long>(&v_)) return std::to_string(*i);
    return {};
}

// ------------------------------------------------------------------ handle

// The tween a handle names while it lives; holds the pool while a call on it runs callbacks.
struct Tween::Live {
    std::shared_ptr<detail::TweenPool> pool;
    std::uint32_t i = 0;
    explicit operator bool() const { return pool != nullptr; }
    [[nodiscard]] TweenState& state() const { return pool->state(i); }
};

// Fails in two ways, both giving an empty Live: the pool is gone, or find() returns a negative
// index for this entry and generation. The result is meant for one call; keeping it longer would
// keep the pool alive too.
Tween::Live Tween::live() const {
    auto pool = pool_.lock();
    if (!pool) return {};
    const int i = pool->find(entry_, generation_);
    if (i < 0) return {};
    return {std::move(pool), static_cast<std::uint32_t>(i)};
}

namespace {
// Without an owner the function becomes a plain callback, so passing null is allowed; otherwise
// the callback is built with the owner.
Callback<> owned(Object* owner, std::function<void()> fn) {
    if (!owner) return Callback<>(std::move(fn));
    return Callback<>(owner, std::move(fn), 0);
}

void warnFrom() { log::warning("tween: from() value does not fit this tween; ignored"); }
}  // namespace

// Changes the curve alone; a shape set earlier through the other overload stays in the side
// record.
Tween& Tween::setEase(Ease ease) {
    if (auto c = live()) c.state().ease = ease;
    return *this;
}
Tween& Tween::setEase(Ease ease, const EaseShape& shape) {
    if (auto c = live()) {
        c.state().ease = ease;
        c.pool->extra(c.i).shape = shape;
    }
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    // The test is written so that NaN, like a negative delay, becomes 0.
    if (auto c = live()) c.pool->setDelay(c.i, seconds > 0 ? seconds : 0);
    return *this;
}
Tween& Tween::setLoops(int loops, LoopType type) {
    if (auto c = live()) {
        // Any negative count is stored as -1, so loops() returns -1 after setLoops(-5). Zero is
        // stored unchanged.
        c.pool->extra(c.i).loops = loops < 0 ? -1 : loops;
        c.state().loopType = type;
    }
    return *this;
}
Tween& Tween::setId(TweenId id) {
    if (auto c = live()) c.pool->extra(c.i).id = std::move(id);
    return *this;
}
Tween& Tween::setAutoKill(bool autoKill) {
    if (auto c = live()) c.state().autoKill = autoKill;
    return *this;
}
Tween& Tween::setRelative(bool relative) {
    if (auto c = live()) c.state().relative = relative;
    return *this;
}
Tween& Tween::setRealTime(bool realTime) {
    if (auto c = live()) c.state().realTime = realTime;
    return *this;
}
Tween& Tween::setSnapping(bool snapping) {
    if (auto c = live()) c.state().snapping = snapping;
    return *this;
}
Tween& Tween::setLink(Object* owner) {
    if (auto c = live()) c.pool->setLink(c.i, owner);
    return *this;
}
Tween& Tween::from(bool relative) {
    // The c test comes first so that a dead handle stays silent; the warning is for a living tween
    // whose pool refuses the value. The other from() overloads follow the same pattern.
    if (auto c = live(); c && !c.pool->fromCurrent(c.i, relative)) warnFrom();
    return *this;
}
Tween& Tween::from(float value) {
    if (auto c = live(); c && !c.pool->fromValue(c.i, value)) warnFrom();
    return *this;
}
Tween& Tween::from(Vec3 value) {
    if (auto c = live(); c && !c.pool->fromValue(c.i, value)) warnFrom();
    return *this;
}
Tween& Tween::from(Color value) {
    if (auto c = live(); c && !c.pool->fromValue(c.i, value)) warnFrom();
    return *this;
}

// Writes three overloads for one event: a bare function, a ready Callback, and a function with an
// owner that goes through owned(). BIT tells the pool which event the callback is for, so the name
// and the bit in each use below must belong together.
#define ENGINE_TWEEN_CALLBACK(NAME, BIT)                                             \
    Tween& Tween::NAME(std::function<void()> fn) {                                   \
        if (auto c = live()) c.pool->setCallback(c.i, BIT, Callback<>(std::move(fn))); \
        return *this;                                                                \
    }                                                                                \
    Tween& Tween::NAME(Callback<> cb) {                                              \
        if (auto c = live()) c.pool->setCallback(c.i, BIT, std::move(cb));            \
        return *this;                                                                \
    }                                                                                \
    Tween& Tween::NAME(Object* owner, std::function<void()> fn) {                    \
        if (auto c = live()) c.pool->setCallback(c.i, BIT, owned(owner, std::move(fn))); \
        return *this;                                                                \
    }
ENGINE_TWEEN_CALLBACK(onStart, detail::kOnStart)
ENGINE_TWEEN_CALLBACK(onUpdate, detail::kOnUpdate)
ENGINE_TWEEN_CALLBACK(onStepComplete, detail::kOnStepComplete)
ENGINE_TWEEN_CALLBACK(onComplete, detail::kOnComplete)
ENGINE_TWEEN_CALLBACK(onKill, detail::kOnKill)
#undef ENGINE_TWEEN_CALLBACK

void Tween::pause() {
    // Clears a flag and leaves elapsed time and loops alone, so play() carries on from the same
    // place.
    if (auto c = live()) c.state().playing = false;
}
void Tween::play() {
    // Does not clear the completed flag, so isPlaying() stays false for a completed tween;
    // restart() is a separate call into the pool.
    if (auto c = live()) c.state().playing = true;
}
void Tween::restart(bool includeDelay) {
    if (auto c = live()) c.pool->restart(c.i, includeDelay);
}
void Tween::complete() {
    if (auto c = live()) c.pool->complete(c.i);
}
void Tween::kill(bool complete) {
    // While this runs, c holds a strong reference to the pool, so a callback started by the kill
    // cannot destroy the pool under it.
    if (auto c = live()) c.pool->kill(c.i, complete);
}

bool Tween::active() const { return static_cast<bool>(live()); }
bool Tween::isPlaying() const {
    const auto c = live();
    return c && c.state().playing && !c.state().completed;
}
// True only while the pool still has the tween. False can therefore also mean that it completed
// and was then removed; active() tells the two apart.
bool Tween::isComplete() const {
    const auto c = live();
    return c && c.state().completed;
}
// A dead handle gives 0, the same as a tween that has not moved yet, and the queries below return
// similar defaults. Ask active() first where the difference matters.
float Tween::elapsed() const {
    const auto c = live();
    return c ? static_cast<float>(c.state().elapsed) : 0.f;
}
float Tween::duration() const {
    const auto c = live();
    return c ? c.state().duration : 0.f;
}
float Tween::delay() const {
    const auto c = live();
    return c ? c.pool->extra(c.i).delay : 0.f;
}
int Tween::loops() const {
    const auto c = live();
    return c ? c.pool->extra(c.i).loops : 0;
}
int Tween::completedLoops() const {
    const auto c = live();
    return c ? c.state().completedLoops : 0;
}
// Returns a copy, which stays usable after the tween is gone.
TweenId Tween::id() const {
    const auto c = live();
    return c ? c.pool->extra(c.i).id : TweenId();
}

// ------------------------------------------------------------------ makers

namespace tween {
namespace {

using detail::TransformProperty;
using detail::Values;

// Picks the world a tween belongs to: that of the component's GameObject, then that of the target
// itself if it is a GameObject, else the current one. With a null target, or a component not
// attached to a GameObject, a current world must exist, because the pointer is dereferenced.
World& worldOf(Object* target) {
    if (auto* c = dynamic_cast<Component*>(target); c && c->gameObjectPtr()) return c->world();
    if (auto* g = dynamic_cast<GameObject*>(target)) return g->world();
    return *World::current();
}

// A tween being made: its step record and its side record.
struct Made {
    TweenState s;
    detail::TweenExtra x;
};

// Fills the parts common to all kinds. A null target returns early, leaving the target fields at
// their defaults.
Made made(TweenKind kind, Object* target, float duration) {
    Made m;
    m.s.kind = kind;
    m.s.duration = duration;
    if (!target) return m;
    m.x.target.assign(target);
    m.s.hasTarget = true;
    m.x.targetId = target->instanceId();
    // Both ids start out equal. For an attached component the second becomes the id of its
    // GameObject, so the record names the component as well as the object that carries it.
    m.x.targetObjectId = m.x.targetId;
    if (auto* c = dynamic_cast<Component*>(target); c && c->gameObjectPtr())
        m.x.targetObjectId = c->gameObjectPtr()->instanceId();
    return m;
}

// Also keeps a direct Transform pointer in the step record, beside the general target reference
// that made() puts in the side record.
Made onTransform(TweenKind kind, Transform& t, float duration) {
    Made m = made(kind, &t, duration);
    m.s.transform = &t;
    return m;
}

// Packs a number, vector or colour into the same four floats, so that one endArg field serves all
// kinds; unused places are 0.
Values values(float v) { return {v, 0, 0, 0}; }
Values values(Vec3 v) { return {v.x, v.y, v.z, 0}; }
Values values(Color c) { return {c.r, c.g, c.b, c.a}; }

// Moves both records out of m, so m must not be used afterwards. Anything still to be set goes
// through the returned handle, as jumpTween does with snapping.
Tween commit(World& w, Made&& m) { return TweenService::of(w).add(std::move(m.s), std::move(m.x)); }

// Stores just the property and the end; the transform's present value is not read in this
// function.
Tween vectorTween(Transform& t, TransformProperty p, Vec3 end, float d) {
    Made m = onTransform(TweenKind::Vector, t, d);
    m.s.property = p;
    m.x.endArg = values(end);
    return commit(t.world(), std::move(m));
}
Tween axisTween(Transform& t, TransformProperty p, int axis, float end, float d) {
    Made m = onTransform(TweenKind::Axis, t, d);
    m.s.property = p;
    m.s.axis = static_cast<std::uint8_t>(axis);
    // The end goes into the first place whatever the axis: moveY(t, 5, d) stores axis 1 and endArg
    // {5, 0, 0, 0}, not {0, 5, 0, 0}.
    m.x.endArg = values(end);
    return commit(t.world(), std::move(m));
}
// Passes the angles and the mode on unresolved; no turning direction is worked out here.
Tween rotationTween(Transform& t, bool local, Vec3 end, float d, RotateMode mode) {
    Made m = onTransform(TweenKind::Rotation, t, d);
    m.s.local = local;
    m.x.mode = mode;
    m.x.endArg = values(end);
    return commit(t.world(), std::move(m));
}
Tween jumpTween(Transform& t, bool local, Vec3 end, float power, int numJumps, float d, bool snapping) {
    Made m = onTransform(TweenKind::Jump, t, d);
    m.s.local = local;
    m.x.endArg = values(end);
    m.x.power = power;
    // At least one jump, so a count of 0 or less behaves as 1.
    m.x.jumps = numJumps < 1 ? 1 : numJumps;
    return commit(t.world(), std::move(m)).setSnapping(snapping);
}

// The common walk behind the bulk functions. It returns how many tweens matched, not how many the
// action changed: pausing one that is already paused still counts.
int forMatching(World& w, const std::function<bool(TweenPool&, std::uint32_t)>& pred,
                const std::function<void(TweenPool&, std::uint32_t)>& action) {
    int n = 0;
    TweenPool& pool = TweenService::of(w).pool();
    pool.forEach([&](std::uint32_t i) {
        if (!pred(pool, i)) return;
        // Counted before the action, which may kill the tween, so nothing is read from entry i
        // afterwards.
        ++n;
        action(pool, i);
    });
    return n;
}

// Searches the target's own world, which need not be the current one. A null target matches
// nothing and returns 0. asGameObject tells belongsTo() that the id is that of a GameObject and
// not of a component.
int forTarget(Object* target, const std::function<void(TweenPool&, std::uint32_t)>& action) {
    if (!target) return 0;
    const bool asGameObject = dynamic_cast<GameObject*>(target) != nullptr;
    // By id: the actions run callbacks, which must not leave us holding a stale reference.
    const std::uint64_t id = target->instanceId();
    return forMatching(
        worldOf(target), [&](TweenPool& p, std::uint32_t i) { return p.belongsTo(i, id, asGameObject); }, action);
}

// An id has no world of its own, so only the current world is searched; tweens with the same id in
// another world are left alone. An empty id or no current world gives 0.
int forId(const TweenId& id, const std::function<void(TweenPool&, std::uint32_t)>& action) {
    if (id.empty() || !World::current()) return 0;
    return forMatching(
        *World::current(), [&](TweenPool& p, std::uint32_t i) { return p.extra(i).id == id; }, action);
}

void setPlaying(TweenPool& p, std::uint32_t i, bool playing) { p.state(i).playing = playing; }

}  // namespace

// Calls of() for its effect alone and drops the result; without a current world it does nothing.
void init() {
    if (World* w = World::current()) TweenService::of(*w);
}

// The short makers below differ in property, axis and space alone. Axes are 0, 1 and 2 for x, y
// and z.
Tween move(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::Position, end, d); }
Tween moveX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 0, end, d); }
Tween moveY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 1, end, d); }
Tween moveZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 2, end, d); }
Tween localMove(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::LocalPosition, end, d); }
Tween localMoveX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 0, end, d); }
Tween localMoveY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 1, end, d); }
Tween localMoveZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 2, end, d); }
// Builds a Vec3 from the one number and runs as a single vector tween, the same as the overload
// below, rather than as three axis tweens.
Tween scale(Transform& t, float end, float d) { return vectorTween(t, TransformProperty::LocalScale, Vec3(end), d); }
Tween scale(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::LocalScale, end, d); }
Tween scaleX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 0, end, d); }
Tween scaleY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 1, end, d); }
Tween scaleZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 2, end, d); }

Tween rotate(Transform& t, Vec3 end, float d, RotateMode mode) { return rotationTween(t, false, end, d, mode); }
Tween localRotate(Transform& t, Vec3 end, float d, RotateMode mode) { return rotationTween(t, true, end, d, mode); }
Tween jump(Transform& t, Vec3 end, float power, int numJumps, float d, bool snapping) {
    return jumpTween(t, false, end, power, numJumps, d, snapping);
}
Tween localJump(Transform& t, Vec3 end, float power, int numJumps, float d, bool snapping) {
    return jumpTween(t, true, end, power, numJumps, d, snapping);
}

// The kind and the accessor fields must match: Float goes with getFloat and setFloat, and the two
// overloads below pair their own kind and fields in the same way. The target is used for binding
// and for finding the world; the value itself passes through get and set.
Tween to(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float d) {
    Made m = made(TweenKind::Float, target, d);
    m.x.getFloat = std::move(get);
    m.x.setFloat = std::move(set);
    m.x.endArg = values(end);
    return commit(worldOf(target), std::move(m));
}
Tween to(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float d) {
    Made m = made(TweenKind::Vector3, target, d);
    m.x.getVec3 = std::move(get);
    m.x.setVec3 = std::move(set);
    m.x.endArg = values(end);
    return commit(worldOf(target), std::move(m));
}
Tween to(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
    Made m = made(TweenKind::Colour, target, d);
    m.x.getColor = std::move(get);
    m.x.setColor = std::move(set);
    m.x.endArg = values(end);
    return commit(worldOf(target), std::move(m));
}
// The accessor types select the Color overload of to(), so this is that tween under another name.
Tween color(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
    return to(target, std::move(get), std::move(set), end, d);
}
Tween fade(Object* target, std::function<Color()> get, std::function<void(Color)> set, float endAlpha, float d) {
    Made m = made(TweenKind::Alpha, target, d);
    m.x.getColor = std::move(get);
    m.x.setColor = std::move(set);
    // The alpha goes into the first place, not the fourth where a full colour keeps it, so code
    // reading endArg has to go by the kind.
    m.x.endArg = values(endAlpha);
    return commit(worldOf(target), std::move(m));
}
// No getter is stored, because the start is given: it is written into the step record and hasStart
// is set, with a second copy kept in virtualStart.
Tween value(float start, float end, float d, std::function<void(float)> onValue, Object* target) {
    Made m = made(TweenKind::Virtual, target, d);
    m.x.setFloat = std::move(onValue);
    m.x.endArg = values(end);
    m.x.virtualStart = start;
    m.s.start = values(start);  // fixed from the start, never read
    m.x.hasStart = true;
    return commit(worldOf(target), std::move(m));
}
// An empty tween whose duration is the wait: delayedCall(2, fn, owner) runs for 2 seconds and
// calls fn from onComplete. The wait is not stored as the tween's delay. It is made without a
// target, so the owner is tied to it through the link and the callback; a null owner gives a plain
// callback in the current world.
Tween delayedCall(float delay, std::function<void()> fn, Object* owner) {
    Tween t = commit(worldOf(owner), made(TweenKind::Empty, nullptr, delay));
    t.setLink(owner).onComplete(owner, std::move(fn));
    return t;
}

// Returns the number of tweens matched, as do the other bulk functions here; complete is handed to
// the pool for each one.
int kill(Object* target, bool complete) {
    return forTarget(target, [complete](TweenPool& p, std::uint32_t i) { p.kill(i, complete); });
}
int killById(const TweenId& id, bool complete) {
    return forId(id, [complete](TweenPool& p, std::uint32_t i) { p.kill(i, complete); });
}
// Covers the current world only and returns 0 when there is none.
int killAll(bool complete) {
    if (!World::current()) return 0;
    return forMatching(
        *World::current(), [](TweenPool&, std::uint32_t) { return true; },
        [complete](TweenPool& p, std::uint32_t i) { p.kill(i, complete); });
}
int complete(Object* target) {
    return forTarget(target, [](TweenPool& p, std::uint32_t i) { p.complete(i); });
}
int completeById(const TweenId& id) {
    return forId(id, [](TweenPool& p, std::uint32_t i) { p.complete(i); });
}
// Sets the same flag as Tween::pause(), so play() on the target or on a single handle undoes it.
int pause(Object* target) {
    return forTarget(target, [](TweenPool& p, std::uint32_t i) { setPlaying(p, i, false); });
}
int pauseById(const TweenId& id) {
    return forId(id, [](TweenPool& p, std::uint32_t i) { setPlaying(p, i, false); });
}
int play(Object* target) {
    return forTarget(target, [](TweenPool& p, std::uint32_t i) { setPlaying(p, i, true); });
}
int playById(const TweenId& id) {
    return forId(id, [](TweenPool& p, std::uint32_t i) { setPlaying(p, i, true); });
}
int restart(Object* target, bool includeDelay) {
    return forTarget(target, [includeDelay](TweenPool& p, std::uint32_t i) { p.restart(i, includeDelay); });
}
int restartById(const TweenId& id, bool includeDelay) {
    return forId(id, [includeDelay](TweenPool& p, std::uint32_t i) { p.restart(i, includeDelay); });
}

// Ignores the count from forTarget, since a match may already be killed, or completed and still in
// the pool. Paused tweens count only with includePaused.
bool isTweening(Object* target, bool includePaused) {
    bool found = false;
    forTarget(target, [&](TweenPool& p, std::uint32_t i) {
        const TweenState& s = p.state(i);
        if (!s.killed && !s.completed && (s.playing || includePaused)) found = true;
    });
    return found;
}

// Looks the service up with service<>() and checks for null, so a world without a tween service
// reports 0.
int activeCount() {
    World* w = World::current();
    if (!w) return 0;
    auto* s = w->service<TweenService>();
    return s ? s->activeCount() : 0;
}

}  // namespace tween
}  // namespace engine
