/*
 * The component keeps its settings in its own fields and passes them on to a Box2D body once it
 * has a record with one. Plain values such as damping go straight to the body, while type, mass,
 * constraints and simulation go through the physics service. Velocities and poses are read back
 * from the body when it can supply them, otherwise from the fields or the transform. Angles are
 * degrees on this side and radians in Box2D, so they are converted at each crossing.
 */
#include "engine/physics/rigidbody2d.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_service.hpp"

namespace engine {

using physics_detail::fromB2;
using physics_detail::toB2;

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979f;
}  // namespace

// Velocities are read through the accessors, because the source's fields can lag behind its moving
// body. The record is left out of the list: the copy does not take over the source's body or its
// queued moves.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      type_(o.type_),
      gravityScale_(o.gravityScale_),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      velocity_(o.velocity()),
      angularVelocity_(o.angularVelocity()),
      constraints_(o.constraints_),
      simulated_(o.simulated_),
      sleepRequested_(o.sleepRequested_) {}

Rigidbody2D::~Rigidbody2D() {
    if (rec_) physics_detail::forget(*rec_);
}

namespace {
// Null both without a record and for a record that has no body; the setters then only store their
// value.
b2Body* bodyOf(const physics_detail::BodyRec* r) { return r ? r->body : nullptr; }
}  // namespace

// The field is written first, since the service is handed only the component and no new value.
void Rigidbody2D::setBodyType(RigidbodyType2D t) {
    type_ = t;
    if (rec_ && gameObjectPtr()) PhysicsService::of(gameObject().world())->bodySettingsChanged(*this);
}

void Rigidbody2D::setGravityScale(float g) {
    gravityScale_ = g;
    if (b2Body* b = bodyOf(rec_)) b->SetGravityScale(g);
}

void Rigidbody2D::setMass(float m) {
    // Zero, negative and NaN masses all become 0.0001, so the stored mass stays positive.
    mass_ = m > 0 ? m : 1e-4f;
    if (rec_) physics_detail::massChanged(*rec_);
    if (rec_ && gameObjectPtr()) PhysicsService::of(gameObject().world())->bodySettingsChanged(*this);
}

void Rigidbody2D::setDrag(float d) {
    drag_ = d;
    if (b2Body* b = bodyOf(rec_)) b->SetLinearDamping(d);
}

void Rigidbody2D::setAngularDrag(float d) {
    angularDrag_ = d;
    if (b2Body* b = bodyOf(rec_)) b->SetAngularDamping(d);
}

// Steps change the body's velocity without touching velocity_, so the body's value wins whenever
// there is one.
Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = bodyOf(rec_)) return fromB2(b->GetLinearVelocity());
    return velocity_;
}

// Box2D ignores this on a static body, so velocity() then still reads the body's own value and not
// v.
void Rigidbody2D::setVelocity(Vec2 v) {
    velocity_ = v;
    if (b2Body* b = bodyOf(rec_)) b->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const {
    // A body turning at pi radians per second reads as 180.
    if (b2Body* b = bodyOf(rec_)) return b->GetAngularVelocity() * kRadToDeg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float d) {
    angularVelocity_ = d;
    if (b2Body* b = bodyOf(rec_)) b->SetAngularVelocity(d * kDegToRad);
}

Vec2 Rigidbody2D::position() const {
    // A body whose record is not on is passed over, and the transform gives the position.
    if (b2Body* b = bodyOf(rec_); b && rec_->on) return fromB2(b->GetPosition());
    const Vec3 p = transform().position();
    return {p.x, p.y};
}

// A jump, not a sweep: transform and body are both placed at p at once. The transform keeps its z,
// the body its angle.
void Rigidbody2D::setPosition(Vec2 p) {
    const Vec3 w = transform().position();
    transform().setPosition({p.x, p.y, w.z});
    if (b2Body* b = bodyOf(rec_)) {
        b->SetTransform(toB2(p), b->GetAngle());
        // Taken after the transform was written, so that the record holds the version this very
        // write left behind and not an older one.
        rec_->poseSeen = transform().poseVersion();
    }
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = bodyOf(rec_); b && rec_->on) return b->GetAngle() * kRadToDeg;
    return transform().eulerAngles().z;
}

// Only the z angle is replaced; the x and y angles and the body's position stay. As in
// setPosition, the pose version is noted last.
void Rigidbody2D::setRotation(float degrees) {
    Vec3 e = transform().eulerAngles();
    e.z = degrees;
    transform().setEulerAngles(e);
    if (b2Body* b = bodyOf(rec_)) {
        b->SetTransform(b->GetPosition(), degrees * kDegToRad);
        rec_->poseSeen = transform().poseVersion();
    }
}

void Rigidbody2D::setConstraints(RigidbodyConstraints2D c) {
    constraints_ = c;
    if (rec_ && gameObjectPtr()) PhysicsService::of(gameObject().world())->bodySettingsChanged(*this);
}

// Sets or clears one bit and leaves the position constraints alone; going through setConstraints
// also informs the service.
void Rigidbody2D::setFreezeRotation(bool f) {
    const int flag = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
    const int c = static_cast<int>(constraints_);
    setConstraints(static_cast<RigidbodyConstraints2D>(f ? (c | flag) : (c & ~flag)));
}

void Rigidbody2D::setSimulated(bool s) {
    simulated_ = s;
    if (rec_ && gameObjectPtr()) PhysicsService::of(gameObject().world())->bodySettingsChanged(*this);
}

// Without a body the answer is the last request made through sleep() or wakeUp().
bool Rigidbody2D::isSleeping() const {
    if (b2Body* b = bodyOf(rec_)) return !b->IsAwake();
    return sleepRequested_;
}

void Rigidbody2D::sleep() {
    sleepRequested_ = true;
    // Box2D zeroes the velocities of a body put to sleep; clearing the fields gives the same
    // result when there is no body yet.
    velocity_ = {0, 0};
    angularVelocity_ = 0;
    if (b2Body* b = bodyOf(rec_)) b->SetAwake(false);
}

void Rigidbody2D::wakeUp() {
    sleepRequested_ = false;
    if (b2Body* b = bodyOf(rec_)) b->SetAwake(true);
}

// With a record the target is only queued, and a second call before it is used replaces the first.
// Without one the object jumps there immediately.
void Rigidbody2D::movePosition(Vec2 p) {
    if (rec_) {
        rec_->movePosition = p;
        physics_detail::moveQueued(*rec_);
    } else {
        setPosition(p);  // not in the world yet: nothing to sweep through
    }
}

void Rigidbody2D::moveRotation(float degrees) {
    if (rec_) {
        rec_->moveRotation = degrees;
        physics_detail::moveQueued(*rec_);
    } else {
        setRotation(degrees);
    }
}

// Without a dynamic body the force is dropped, not saved for later. An impulse changes the
// velocity at once, while a force acts during the next step; both wake a sleeping body.
void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
    b2Body* b = bodyOf(rec_);
    if (!b || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(toB2(force), true);
    else b->ApplyForceToCenter(toB2(force), true);
}

// Same conditions as addForce. The torque is passed on unconverted, so unlike the angular velocity
// it is not in degrees.
void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
    b2Body* b = bodyOf(rec_);
    if (!b || b->GetType() != b2_dynamicBody) return;
    if (mode == ForceMode2D::Impulse) b->ApplyAngularImpulse(torque, true);
    else b->ApplyTorque(torque, true);
}

// Enabling creates the world's physics service if needed; disabling and destroying only look for
// one and do nothing when there is none.
void Rigidbody2D::onEnable() { PhysicsService::install(gameObject().world()).bodyEnabled(*this); }

void Rigidbody2D::onDisable() {
    if (auto* s = PhysicsService::of(gameObject().world())) s->bodyDisabled(*this);
}

void Rigidbody2D::onDestroy() {
    if (auto* s = PhysicsService::of(gameObject().world())) s->bodyDestroyed(*this);
}

// Properties use the public setters, so a value set by name reaches the body like one set in code.
// Constraints are masked to three bits, so 15 is stored as 7, and isSleeping has no setter.
void registerRigidbody2D(TypeRegistry& r) {
    r.add<Rigidbody2D>("Rigidbody2D")
        .property<RigidbodyType2D>("bodyType", [](const Rigidbody2D& b) { return b.bodyType(); },
                                   [](Rigidbody2D& b, RigidbodyType2D v) { b.setBodyType(v); })
        .property<float>("gravityScale", [](const Rigidbody2D& b) { return b.gravityScale(); },
                         [](Rigidbody2D& b, float v) { b.setGravityScale(v); })
        .property<float>("mass", [](const Rigidbody2D& b) { return b.mass(); },
                         [](Rigidbody2D& b, float v) { b.setMass(v); })
        .property<float>("drag", [](const Rigidbody2D& b) { return b.drag(); },
                         [](Rigidbody2D& b, float v) { b.setDrag(v); })
        .property<float>("angularDrag", [](const Rigidbody2D& b) { return b.angularDrag(); },
                         [](Rigidbody2D& b, float v) { b.setAngularDrag(v); })
        .property<Vec2>("velocity", [](const Rigidbody2D& b) { return b.velocity(); },
                        [](Rigidbody2D& b, Vec2 v) { b.setVelocity(v); })
        .property<float>("angularVelocity", [](const Rigidbody2D& b) { return b.angularVelocity(); },
                         [](Rigidbody2D& b, float v) { b.setAngularVelocity(v); })
        .property<float>("rotation", [](const Rigidbody2D& b) { return b.rotation(); },
                         [](Rigidbody2D& b, float v) { b.setRotation(v); })
        .property<int>("constraints", [](const Rigidbody2D& b) { return static_cast<int>(b.constraints()); },
                       [](Rigidbody2D& b, int v) { b.setConstraints(static_cast<RigidbodyConstraints2D>(v & 7)); })
        .property<bool>("freezeRotation", [](const Rigidbody2D& b) { return b.freezeRotation(); },
                        [](Rigidbody2D& b, bool v) { b.setFreezeRotation(v); })
        .property<bool>("simulated", [](const Rigidbody2D& b) { return b.simulated(); },
                        [](Rigidbody2D& b, bool v) { b.setSimulated(v); })
        .property<bool>("isSleeping", [](const Rigidbody2D& b) { return b.isSleeping(); }, nullptr)
        .op("Sleep", &Rigidbody2D::sleep)
        .op("WakeUp", &Rigidbody2D::wakeUp)
        .op("MovePosition", &Rigidbody2D::movePosition);
}

}  // namespace engine
