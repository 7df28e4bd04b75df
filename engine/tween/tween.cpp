#include "engine/tween/tween.hpp"

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween_kinds.hpp"
#include "engine/tween/tween_service.hpp"

namespace engine {

using detail::TweenCore;

std::string TweenId::text() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    if (const auto* i = std::get_if<long long>(&v_)) return std::to_string(*i);
    return {};
}

// ------------------------------------------------------------------ handle

Tween::Tween(std::shared_ptr<TweenCore> core) : core_(core) {}

TweenCore* Tween::core() const {
    TweenCore* c = core_.lock().get();
    return c && !c->killed ? c : nullptr;
}

namespace {
// Holds the tween alive while a call on it runs: its callbacks may kill and drop it.
std::shared_ptr<TweenCore> live(const std::weak_ptr<TweenCore>& w) {
    auto c = w.lock();
    return c && !c->killed ? c : nullptr;
}

Callback<> owned(Object* owner, std::function<void()> fn) {
    if (!owner) return Callback<>(std::move(fn));
    return Callback<>(owner, std::move(fn), 0);
}

void warnFrom() { log::warning("tween: from() value does not fit this tween; ignored"); }
}  // namespace

Tween& Tween::setEase(Ease ease) {
    if (auto c = live(core_)) c->ease = ease;
    return *this;
}
Tween& Tween::setEase(Ease ease, const EaseShape& shape) {
    if (auto c = live(core_)) {
        c->ease = ease;
        c->shape = shape;
    }
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    if (auto c = live(core_)) c->delay = seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::setLoops(int loops, LoopType type) {
    if (auto c = live(core_)) {
        c->loops = loops < 0 ? -1 : loops;
        c->loopType = type;
    }
    return *this;
}
Tween& Tween::setId(TweenId id) {
    if (auto c = live(core_)) c->id = std::move(id);
    return *this;
}
Tween& Tween::setAutoKill(bool autoKill) {
    if (auto c = live(core_)) c->autoKill = autoKill;
    return *this;
}
Tween& Tween::setRelative(bool relative) {
    if (auto c = live(core_)) c->relative = relative;
    return *this;
}
Tween& Tween::setRealTime(bool realTime) {
    if (auto c = live(core_)) c->realTime = realTime;
    return *this;
}
Tween& Tween::setSnapping(bool snapping) {
    if (auto c = live(core_)) c->snapping = snapping;
    return *this;
}
Tween& Tween::setLink(Object* owner) {
    if (auto c = live(core_)) c->setLink(owner);
    return *this;
}
Tween& Tween::from(bool relative) {
    if (auto c = live(core_); c && !c->fromCurrent(relative)) warnFrom();
    return *this;
}
Tween& Tween::from(float value) {
    if (auto c = live(core_); c && !c->fromValue(value)) warnFrom();
    return *this;
}
Tween& Tween::from(Vec3 value) {
    if (auto c = live(core_); c && !c->fromValue(value)) warnFrom();
    return *this;
}
Tween& Tween::from(Color value) {
    if (auto c = live(core_); c && !c->fromValue(value)) warnFrom();
    return *this;
}

#define ENGINE_TWEEN_CALLBACK(NAME)                                           \
    Tween& Tween::NAME(std::function<void()> fn) {                            \
        if (auto c = live(core_)) c->NAME = Callback<>(std::move(fn));        \
        return *this;                                                         \
    }                                                                         \
    Tween& Tween::NAME(Callback<> cb) {                                       \
        if (auto c = live(core_)) c->NAME = std::move(cb);                    \
        return *this;                                                         \
    }                                                                         \
    Tween& Tween::NAME(Object* owner, std::function<void()> fn) {             \
        if (auto c = live(core_)) c->NAME = owned(owner, std::move(fn));      \
        return *this;                                                         \
    }
ENGINE_TWEEN_CALLBACK(onStart)
ENGINE_TWEEN_CALLBACK(onUpdate)
ENGINE_TWEEN_CALLBACK(onStepComplete)
ENGINE_TWEEN_CALLBACK(onComplete)
ENGINE_TWEEN_CALLBACK(onKill)
#undef ENGINE_TWEEN_CALLBACK

void Tween::pause() {
    if (auto c = live(core_)) c->playing = false;
}
void Tween::play() {
    if (auto c = live(core_)) c->playing = true;
}
void Tween::restart(bool includeDelay) {
    if (auto c = live(core_)) c->restart(includeDelay);
}
void Tween::complete() {
    if (auto c = live(core_)) c->complete();
}
void Tween::kill(bool complete) {
    if (auto c = live(core_)) c->kill(complete);
}

bool Tween::active() const { return core() != nullptr; }
bool Tween::isPlaying() const {
    const TweenCore* c = core();
    return c && c->playing && !c->completed;
}
bool Tween::isComplete() const {
    const TweenCore* c = core();
    return c && c->completed;
}
float Tween::elapsed() const {
    const TweenCore* c = core();
    return c ? static_cast<float>(c->elapsed) : 0.f;
}
float Tween::duration() const {
    const TweenCore* c = core();
    return c ? c->duration : 0.f;
}
float Tween::delay() const {
    const TweenCore* c = core();
    return c ? c->delay : 0.f;
}
int Tween::loops() const {
    const TweenCore* c = core();
    return c ? c->loops : 0;
}
int Tween::completedLoops() const {
    const TweenCore* c = core();
    return c ? c->completedLoops : 0;
}
TweenId Tween::id() const {
    const TweenCore* c = core();
    return c ? c->id : TweenId();
}

// ------------------------------------------------------------------ makers

namespace tween {
namespace {

using detail::TransformProperty;

World& worldOf(Object* target) {
    if (auto* c = dynamic_cast<Component*>(target); c && c->gameObjectPtr()) return c->world();
    if (auto* g = dynamic_cast<GameObject*>(target)) return g->world();
    return *World::current();
}

template <typename Core, typename... A>
Tween make(World& w, A&&... args) {
    return TweenService::of(w).add(std::make_shared<Core>(std::forward<A>(args)...));
}

Tween vectorTween(Transform& t, TransformProperty p, Vec3 end, float d) {
    return make<detail::TransformVectorCore>(t.world(), t, p, end, d);
}
Tween axisTween(Transform& t, TransformProperty p, int axis, float end, float d) {
    return make<detail::TransformAxisCore>(t.world(), t, p, axis, end, d);
}

int forMatching(World& w, const std::function<bool(const TweenCore&)>& pred,
                const std::function<void(TweenCore&)>& action) {
    int n = 0;
    TweenService::of(w).forEach([&](TweenCore& c) {
        if (!pred(c)) return;
        ++n;
        action(c);
    });
    return n;
}

int forTarget(Object* target, const std::function<void(TweenCore&)>& action) {
    if (!target) return 0;
    const bool asGameObject = dynamic_cast<GameObject*>(target) != nullptr;
    // By id: the actions run callbacks, which must not leave us holding a stale reference.
    const std::uint64_t id = target->instanceId();
    return forMatching(
        worldOf(target), [&](const TweenCore& c) { return c.belongsTo(id, asGameObject); }, action);
}

int forId(const TweenId& id, const std::function<void(TweenCore&)>& action) {
    if (id.empty() || !World::current()) return 0;
    return forMatching(*World::current(), [&](const TweenCore& c) { return c.id == id; }, action);
}

}  // namespace

void init() {
    if (World* w = World::current()) TweenService::of(*w);
}

Tween move(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::Position, end, d); }
Tween moveX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 0, end, d); }
Tween moveY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 1, end, d); }
Tween moveZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::Position, 2, end, d); }
Tween localMove(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::LocalPosition, end, d); }
Tween localMoveX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 0, end, d); }
Tween localMoveY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 1, end, d); }
Tween localMoveZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalPosition, 2, end, d); }
Tween scale(Transform& t, float end, float d) { return vectorTween(t, TransformProperty::LocalScale, Vec3(end), d); }
Tween scale(Transform& t, Vec3 end, float d) { return vectorTween(t, TransformProperty::LocalScale, end, d); }
Tween scaleX(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 0, end, d); }
Tween scaleY(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 1, end, d); }
Tween scaleZ(Transform& t, float end, float d) { return axisTween(t, TransformProperty::LocalScale, 2, end, d); }

Tween rotate(Transform& t, Vec3 end, float d, RotateMode mode) {
    return make<detail::RotationCore>(t.world(), t, false, end, d, mode);
}
Tween localRotate(Transform& t, Vec3 end, float d, RotateMode mode) {
    return make<detail::RotationCore>(t.world(), t, true, end, d, mode);
}
Tween jump(Transform& t, Vec3 end, float power, int numJumps, float d, bool snapping) {
    return make<detail::JumpCore>(t.world(), t, false, end, power, numJumps, d).setSnapping(snapping);
}
Tween localJump(Transform& t, Vec3 end, float power, int numJumps, float d, bool snapping) {
    return make<detail::JumpCore>(t.world(), t, true, end, power, numJumps, d).setSnapping(snapping);
}

Tween to(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float d) {
    return make<detail::FunctionCore<float>>(worldOf(target), target, std::move(get), std::move(set), end, d);
}
Tween to(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float d) {
    return make<detail::FunctionCore<Vec3>>(worldOf(target), target, std::move(get), std::move(set), end, d);
}
Tween to(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
    return make<detail::FunctionCore<Color>>(worldOf(target), target, std::move(get), std::move(set), end, d);
}
Tween color(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color end, float d) {
    return to(target, std::move(get), std::move(set), end, d);
}
Tween fade(Object* target, std::function<Color()> get, std::function<void(Color)> set, float endAlpha, float d) {
    return make<detail::AlphaCore>(worldOf(target), target, std::move(get), std::move(set), endAlpha, d);
}
Tween value(float start, float end, float d, std::function<void(float)> onValue, Object* target) {
    return make<detail::VirtualFloatCore>(worldOf(target), target, start, end, d, std::move(onValue));
}
Tween delayedCall(float delay, std::function<void()> fn, Object* owner) {
    Tween t = make<detail::EmptyCore>(worldOf(owner), nullptr, delay);
    t.setLink(owner).onComplete(owner, std::move(fn));
    return t;
}

int kill(Object* target, bool complete) {
    return forTarget(target, [complete](TweenCore& c) { c.kill(complete); });
}
int killById(const TweenId& id, bool complete) {
    return forId(id, [complete](TweenCore& c) { c.kill(complete); });
}
int killAll(bool complete) {
    if (!World::current()) return 0;
    return forMatching(*World::current(), [](const TweenCore&) { return true; },
                       [complete](TweenCore& c) { c.kill(complete); });
}
int complete(Object* target) {
    return forTarget(target, [](TweenCore& c) { c.complete(); });
}
int completeById(const TweenId& id) {
    return forId(id, [](TweenCore& c) { c.complete(); });
}
int pause(Object* target) {
    return forTarget(target, [](TweenCore& c) { c.playing = false; });
}
int pauseById(const TweenId& id) {
    return forId(id, [](TweenCore& c) { c.playing = false; });
}
int play(Object* target) {
    return forTarget(target, [](TweenCore& c) { c.playing = true; });
}
int playById(const TweenId& id) {
    return forId(id, [](TweenCore& c) { c.playing = true; });
}
int restart(Object* target, bool includeDelay) {
    return forTarget(target, [includeDelay](TweenCore& c) { c.restart(includeDelay); });
}
int restartById(const TweenId& id, bool includeDelay) {
    return forId(id, [includeDelay](TweenCore& c) { c.restart(includeDelay); });
}

bool isTweening(Object* target, bool includePaused) {
    bool found = false;
    forTarget(target, [&](TweenCore& c) {
        if (!c.killed && !c.completed && (c.playing || includePaused)) found = true;
    });
    return found;
}

int activeCount() {
    World* w = World::current();
    if (!w) return 0;
    auto* s = w->service<TweenService>();
    return s ? s->activeCount() : 0;
}

}  // namespace tween
}  // namespace engine
