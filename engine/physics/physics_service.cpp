#include "engine/physics/physics_service.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/polygon_pieces.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/drawable.hpp"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kZeroScale = 1e-6f;
constexpr float kSweepMargin = b2_linearSlop;

float wrap180(float a) {
    a = std::fmod(a + 180.f, 360.f);
    if (a < 0) a += 360.f;
    return a - 180.f;
}

Vec2 rotate(Vec2 v, float degrees) {
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// 2D shapes take only the z rotation and the x and y scale of their object.
Pose2D poseOf(const Transform& t) {
    const Vec3 p = t.position();
    const Vec3 s = t.lossyScale();
    return {{p.x, p.y}, t.eulerAngles().z, {s.x, s.y}};
}

b2BodyType toB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

bool zRangesMeet(const ColliderRec& a, const ColliderRec& b) {
    if (!a.hasDepth || !b.hasDepth) return true;
    return a.zMin <= b.zMax && b.zMin <= a.zMax;
}

struct PairKey {
    std::uint64_t a = 0, b = 0;  // creation orders, a < b
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

struct Pair {
    ColliderRec* ra = nullptr;
    ColliderRec* rb = nullptr;
};

// A pair touching now. Colliders of several shapes give one entry per touching contact; the
// points are read only when the pair enters, from the contacts, which live until the next step.
struct Found {
    PairKey key;
    Pair pair;
    b2Contact* contact = nullptr;  // solid pairs
    std::uint32_t seq = 0;         // place found, so equal keys keep their order
};

// One shape of a collider that is on, with the box Box2D keeps for it (it holds the shape
// where it is now), for the sweep that finds trigger pairs. What the sweep reads of Box2D is
// reached straight from here rather than through the fixture (all of it lives as long as the
// fixture, and the list is made again whenever a fixture goes).
struct Swept {
    float minX, maxX, minY, maxY;
    const b2AABB* box;
    const b2Shape* shape;
    const b2Transform* at;  // the body's
    ColliderRec* rec;
    std::uint64_t order;  // the record's, read here rather than through it
    bool trigger;
};

// Puts found pairs in key order, equal keys in the order found. Keys that fit one word (every
// creation order under 2^31, as in any real run) take a radix sort, linear in the count where a
// comparison sort grows with its log; the rest fall back to comparing.
class FoundSorter {
public:
    void sort(std::vector<Found>& found) {
        const std::size_t n = found.size();
        if (n < 2) return;
        keys_.resize(n);
        keysTmp_.resize(n);
        at_.resize(n);
        atTmp_.resize(n);
        std::uint64_t any = 0, all = ~0ull;
        for (std::size_t i = 0; i < n; ++i) {
            const PairKey& k = found[i].key;
            if (k.a >= (1ull << 32) || k.b >= (1ull << 31)) return compareSort(found);
            const std::uint64_t packed = k.a << 32 | k.b << 1 | (k.trigger ? 1u : 0u);  // solid first
            keys_[i] = packed;
            at_[i] = static_cast<std::uint32_t>(i);
            any |= packed;
            all &= packed;
        }
        for (int shift = 0; shift < 64; shift += 8) {
            if (((any ^ all) >> shift & 0xffu) == 0) continue;  // one value in this byte: nothing to move
            std::uint32_t start[256] = {};
            for (std::size_t i = 0; i < n; ++i) ++start[keys_[i] >> shift & 0xffu];
            std::uint32_t sum = 0;
            for (std::uint32_t& c : start) sum += std::exchange(c, sum);
            for (std::size_t i = 0; i < n; ++i) {  // stable: the order so far decides ties
                const std::uint32_t to = start[keys_[i] >> shift & 0xffu]++;
                keysTmp_[to] = keys_[i];
                atTmp_[to] = at_[i];
            }
            keys_.swap(keysTmp_);
            at_.swap(atTmp_);
        }
        sorted_.clear();
        for (std::size_t i = 0; i < n; ++i) sorted_.push_back(found[at_[i]]);
        found.swap(sorted_);
    }

private:
    static void compareSort(std::vector<Found>& found) {
        std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
            if (x.key.a != y.key.a) return x.key.a < y.key.a;
            if (x.key.b != y.key.b) return x.key.b < y.key.b;
            if (x.key.trigger != y.key.trigger) return y.key.trigger;
            return x.seq < y.seq;
        });
    }

    std::vector<std::uint64_t> keys_, keysTmp_;
    std::vector<std::uint32_t> at_, atTmp_;
    std::vector<Found> sorted_;
};

struct Known {
    PairKey key;
    Pair pair;
};

enum class Kind { Enter, Stay, Exit };

struct Event {
    Kind kind;
    PairKey key;
    Ref<Collider2D> a, b;
    std::vector<ContactPoint2D> points;
    Vec2 relativeVelocity{0, 0};
};

// A trigger pair that stays: its records (kept allocated until the dispatch ends) and how often
// each collider had left pairs, so a pair left by an earlier callback is skipped.
struct Stay {
    ColliderRec* ra;
    ColliderRec* rb;
    std::uint32_t endedA, endedB;
};

// Why a collider went off: a lifecycle hook (exits go out at once), a sync before a step or
// query (exits go out with the next step), or a whole scene going away (no exits).
enum class Cause { Hook, Sync, Teardown };

}  // namespace

bool ShapeKey::same(const ShapeKey& o) const {
    if (!valid || !o.valid || settings != o.settings) return false;
    auto near = [](float x, float y) { return std::abs(x - y) <= 1e-6f * std::max(1.f, std::abs(x)); };
    return near(relPosition.x, o.relPosition.x) && near(relPosition.y, o.relPosition.y) &&
           std::abs(wrap180(relAngle - o.relAngle)) <= 1e-5f && near(scale.x, o.scale.x) && near(scale.y, o.scale.y);
}

// The records of one transform: told of its moves, it queues them for the next sync.
struct physics_detail::Watch final : PoseWatcher {
    PhysicsService::Impl* owner = nullptr;
    Transform* transform = nullptr;  // null once the transform is freed
    BodyRec* body = nullptr;
    std::vector<ColliderRec*> colliders;
    bool queued = false;
    bool quiet = false;  // a body writing back the pose the records already know
    void poseChanged(Transform&) override;
    void transformGone(Transform&) override;
    [[nodiscard]] bool empty() const { return !body && colliders.empty(); }
};

struct PhysicsService::Impl : b2ContactFilter, b2ContactListener {
    explicit Impl(World& w) : world(w), b2w(b2Vec2(0.f, -9.81f)) {
        b2w.SetContactFilter(this);
        b2w.SetContactListener(this);
    }
    ~Impl() override {
        for (auto& r : colliders) r->collider->rec_ = nullptr;
        for (auto& b : bodies) b->rb->rec_ = nullptr;
        for (auto& [t, w] : watches) t->setPoseWatcher(nullptr);
    }

    World& world;
    b2World b2w;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    // The bodies that are on, in the bodies' order, with what the walks around Box2D's step
    // read of each: those walks then stay in one flat list and Box2D's bodies, and reach a
    // record only for a body that moved. Made again when a body comes, goes, goes off or on,
    // or has its settings changed.
    struct LiveBody {
        b2Body* body = nullptr;
        BodyRec* rec = nullptr;
        b2Vec2 position{0, 0};  // before the step: a body still at it has nothing to write back
        float angle = 0;
        bool freezeX = false, freezeY = false;
    };
    std::vector<LiveBody> live;
    bool liveChanged = true;
    std::vector<BodyRec*> moving;  // bodies with a move for the next step, each once
    // Pairs touching, by key. While callbacks run, pairs that enter are appended (in key order)
    // after the first `pairsSorted`, and merged in once they are done.
    std::vector<Known> pairs;
    std::vector<Known> spare;  // the list before the last walk, reused by the next
    std::size_t pairsSorted = 0;
    std::vector<Found> found;  // kept from step to step, so the lists are not allocated anew
    FoundSorter foundSorter;
    // Shapes on bodies: the list is kept while no shape on a body comes, goes or is rebuilt;
    // each step only reads their boxes again and re-sorts, which is linear when little moved.
    std::vector<Swept> swept;
    bool bodiedChanged = true;
    // Shapes without a body stand still until their collider is refreshed, and never meet each
    // other: their list is kept, sorted, and made again only when one of them changed.
    std::vector<Swept> bare;
    // Pairs of boxes that meet, trigger first, in the order the sweep finds them: their shapes
    // are tested in a second walk, which asks for what it reads a few pairs ahead.
    std::vector<std::pair<const Swept*, const Swept*>> candidates;
    float bareWidest = 0;
    bool bareChanged = true;
    std::vector<Event> exits, enters;
    std::vector<Stay> stays;
    std::vector<Component*> receivers;
    // Records of colliders removed while callbacks run: freed once the dispatch is over, so
    // the stays still queued can look at them.
    std::vector<std::unique_ptr<ColliderRec>> retired;
    std::vector<Event> pendingExits;
    std::unordered_map<const b2Contact*, b2Vec2> newContactVelocity;
    // Solid contacts touching now, kept up by Box2D's begin and end calls: the walk after a step
    // reads this flat list instead of every contact Box2D keeps, touching or not, all over memory.
    struct Touch {
        b2Contact* contact;
        PairKey key;
        Pair pair;
    };
    std::vector<Touch> touching;
    std::unordered_map<const b2Contact*, std::uint32_t> touchAt;
    // Touching contacts switched off for now by depths that miss (they stay off until Box2D
    // updates them again, which asks PreSolve again).
    std::unordered_set<const b2Contact*> touchOff;
    // A contact's place in Box2D's list (newest first), worked out only in a step where a pair of
    // several contacts enters: its points go out in that order.
    std::unordered_map<const b2Contact*, std::uint32_t> listRank;
    bool listRanked = false;
    std::uint64_t epoch = 0;  // bumps when bodies come or go: colliders look for theirs again
    // What moved or changed since the last sync; the rest is left alone.
    std::unordered_map<Transform*, std::unique_ptr<Watch>> watches;
    std::vector<std::unique_ptr<Watch>> orphans;  // their transform is gone, their records not yet
    std::vector<Watch*> moved;
    std::vector<ColliderRec*> changed;
    std::vector<BodyRec*> massQueue;
    std::vector<Watch*> syncMoved;  // the sync's own lists, kept for their room
    std::vector<ColliderRec*> syncColliders;
    // What the sync refreshes, each with its record's place: sorting by it reaches into no record.
    std::vector<std::pair<std::uint64_t, BodyRec*>> syncBodies;
    std::vector<std::pair<std::uint64_t, ColliderRec*>> syncRecs;
    bool syncEverything = true;
    std::uint64_t nextSeq = 0;
    bool dispatching = false;
    bool syncing = false;
    bool stepping = false;

    // ---------------------------------------------------------------- Box2D callbacks
    // Triggers are found by the layer itself; Box2D only resolves solid shapes.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !a->IsSensor() && !b->IsSensor(); }

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
        const ColliderRec* a = recOf(contact->GetFixtureA());
        const ColliderRec* b = recOf(contact->GetFixtureB());
        if (!zRangesMeet(*a, *b)) {
            contact->SetEnabled(false);
            touchOff.insert(contact);
            return;
        }
        if (!touchOff.empty()) touchOff.erase(contact);
        if (oldManifold->pointCount == 0 && contact->GetManifold()->pointCount > 0) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            const b2Vec2 p = wm.points[0];
            const b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(p);
            const b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(p);
            newContactVelocity[contact] = va - vb;
        }
    }

    void BeginContact(b2Contact* contact) override {
        Touch t{contact, {}, {}};
        t.key = keyOf(recOf(contact->GetFixtureA()), recOf(contact->GetFixtureB()), false, t.pair);
        touchAt.emplace(contact, static_cast<std::uint32_t>(touching.size()));
        touching.push_back(t);
    }

    // Also called when a touching contact is destroyed (a fixture or body going, a body off).
    void EndContact(b2Contact* contact) override {
        const auto it = touchAt.find(contact);
        if (it == touchAt.end()) return;
        const std::uint32_t at = it->second;
        touchAt.erase(it);
        if (at + 1 != touching.size()) {
            touching[at] = touching.back();
            touchAt[touching[at].contact] = at;
        }
        touching.pop_back();
        if (!touchOff.empty()) touchOff.erase(contact);
    }

    // ---------------------------------------------------------------- records
    ColliderRec& ensureRec(Collider2D& c) {
        if (c.rec_) return *c.rec_;
        auto r = std::make_unique<ColliderRec>();
        r->owner = this;
        r->collider = &c;
        r->object = c.gameObjectPtr();
        r->order = c.creationOrder();
        r->seq = nextSeq++;
        r->watch = &watchOf(c.transform());
        r->watch->colliders.push_back(r.get());
        queue(*r->watch);
        c.rec_ = r.get();
        colliders.push_back(std::move(r));
        return *c.rec_;
    }

    BodyRec& ensureBody(Rigidbody2D& rb) {
        if (rb.rec_) return *rb.rec_;
        auto r = std::make_unique<BodyRec>();
        r->owner = this;
        r->rb = &rb;
        r->seq = nextSeq++;
        r->watch = &watchOf(rb.transform());
        r->watch->body = r.get();
        rb.rec_ = r.get();
        bodies.push_back(std::move(r));
        liveChanged = true;
        markMass(*rb.rec_);
        ++epoch;
        queueTree(rb.gameObject());
        return *rb.rec_;
    }

    // A body came, went or came back on: the colliders below it look for their body again.
    void queueTree(const GameObject& g) {
        for (Collider2D* c : g.getComponentsInChildren<Collider2D>(true))
            if (c->rec_) markChanged(*c->rec_);
        if (auto* rb = g.getComponent<Rigidbody2D>(); rb && rb->rec_ && rb->rec_->watch) queue(*rb->rec_->watch);
    }

    // ---------------------------------------------------------------- what moved
    Watch& watchOf(Transform& t) {
        auto& w = watches[&t];
        if (!w) {
            w = std::make_unique<Watch>();
            w->owner = this;
            w->transform = &t;
            t.setPoseWatcher(w.get());
            queue(*w);  // new records start with a sync
        }
        return *w;
    }

    void queue(Watch& w) {
        if (w.queued) return;
        w.queued = true;
        moved.push_back(&w);
    }

    void transformGone(Watch& w) {
        auto it = watches.find(w.transform);
        w.transform = nullptr;
        if (it == watches.end()) return;
        orphans.push_back(std::move(it->second));
        watches.erase(it);
    }

    // Drops the watch once no record uses it.
    void release(Watch* w) {
        if (!w || !w->empty()) return;
        std::erase(moved, w);
        if (w->transform) {
            w->transform->setPoseWatcher(nullptr);
            watches.erase(w->transform);
        } else {
            std::erase_if(orphans, [&](const auto& o) { return o.get() == w; });
        }
    }

    void markChanged(ColliderRec& r) {
        if (r.changedQueued) return;
        r.changedQueued = true;
        changed.push_back(&r);
    }

    void queueMove(BodyRec& br) {
        if (br.moveQueued) return;
        br.moveQueued = true;
        moving.push_back(&br);
    }

    void markMass(BodyRec& br) {
        br.massDirty = true;
        if (br.massQueued) return;
        br.massQueued = true;
        massQueue.push_back(&br);
    }

    void flushMass() {
        auto queued = std::move(massQueue);
        massQueue.clear();
        for (BodyRec* b : queued) {
            b->massQueued = false;
            if (b->massDirty) applyMass(*b);
        }
    }

    void destroyFixtures(ColliderRec& r) {
        if (!r.attached) bareChanged = true;
        else bodiedChanged = true;
        b2Body* body = r.body();
        if (body)
            for (b2Fixture* f : r.fixtures) body->DestroyFixture(f);
        r.fixtures.clear();
        r.built.valid = false;
        if (r.attached) markMass(*r.attached);
    }

    void applyMass(BodyRec& br) {
        br.massDirty = false;
        if (!br.body || br.body->GetType() != b2_dynamicBody) return;
        br.body->ResetMassData();
        b2MassData md;
        br.body->GetMassData(&md);
        const float mass = br.rb->mass_ > 0 ? br.rb->mass_ : 1.f;
        if (md.mass > 0) {
            md.I *= mass / md.mass;
        } else {
            md.center.SetZero();
            md.I = 0;
        }
        md.mass = mass;
        br.body->SetMassData(&md);
    }

    // ---------------------------------------------------------------- bodies
    void teleport(BodyRec& br) {
        Transform& t = br.rb->transform();
        const Pose2D p = poseOf(t);
        br.body->SetTransform(toB2(p.position), p.angle * kDegToRad);
        if (br.body->GetType() == b2_dynamicBody) br.body->SetAwake(true);
        br.poseSeen = t.poseVersion();
    }

    void refreshBody(BodyRec& br) {
        Rigidbody2D& rb = *br.rb;
        const bool want = rb.isActiveAndEnabled() && rb.simulated_;
        if (!br.body) {
            const Pose2D p = poseOf(rb.transform());
            b2BodyDef def;
            def.type = toB2(rb.type_);
            def.position = toB2(p.position);
            def.angle = p.angle * kDegToRad;
            def.linearVelocity = toB2(rb.velocity_);
            def.angularVelocity = rb.angularVelocity_ * kDegToRad;
            def.gravityScale = rb.gravityScale_;
            def.linearDamping = rb.drag_;
            def.angularDamping = rb.angularDrag_;
            def.fixedRotation = rb.freezeRotation();
            def.awake = !rb.sleepRequested_;
            def.enabled = want;
            br.body = b2w.CreateBody(&def);
            br.on = want;
            bodiedChanged = true;
            liveChanged = true;
            br.poseSeen = rb.transform().poseVersion();
            markMass(br);
            ++epoch;
            return;
        }
        if (want != br.on) {
            br.body->SetEnabled(want);
            br.on = want;
            bodiedChanged = true;
            liveChanged = true;
            if (want) teleport(br);
            for (auto& r : colliders)  // they go off or come back with it
                if (r->attached == &br) markChanged(*r);
        }
        if (br.on && rb.transform().poseVersion() != br.poseSeen) teleport(br);
    }

    void applySettings(BodyRec& br) {
        if (!br.body) return;
        Rigidbody2D& rb = *br.rb;
        if (br.body->GetType() != toB2(rb.type_)) {
            br.body->SetType(toB2(rb.type_));
            markMass(br);
        }
        br.body->SetGravityScale(rb.gravityScale_);
        br.body->SetLinearDamping(rb.drag_);
        br.body->SetAngularDamping(rb.angularDrag_);
        if (br.body->IsFixedRotation() != rb.freezeRotation()) {
            br.body->SetFixedRotation(rb.freezeRotation());
            markMass(br);
        }
    }

    // ---------------------------------------------------------------- colliders
    void build(ColliderRec& r, const ShapeKey& key) {
        destroyFixtures(r);
        if (!r.attached) bareChanged = true;
        else bodiedChanged = true;
        r.built = key;
        r.built.valid = true;
        b2Body* body = r.body();
        if (!body) return;
        Collider2D& c = *r.collider;
        const Collider2D::Outline outline = c.outline();
        auto place = [&](Vec2 local) {
            return key.relPosition + rotate((local + c.offset_) * key.scale, key.relAngle);
        };
        b2FixtureDef def;
        def.isSensor = c.isTrigger_;
        r.trigger = c.isTrigger_;
        def.friction = c.friction_;
        def.restitution = c.bounciness_;
        def.density = 1.f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
        if (outline.circle) {
            const float radius = outline.radius * std::max(std::abs(key.scale.x), std::abs(key.scale.y));
            if (!(radius > kZeroScale)) return;
            b2CircleShape shape;
            shape.m_p = toB2(place({0, 0}));
            shape.m_radius = radius;
            def.shape = &shape;
            r.fixtures.push_back(body->CreateFixture(&def));
        } else {
            std::vector<Vec2> pts;
            pts.reserve(outline.points.size());
            for (Vec2 p : outline.points) pts.push_back(place(p));
            for (const auto& piece : convexPieces(pts)) {
                b2PolygonShape shape;
                std::vector<b2Vec2> v;
                for (Vec2 p : piece) v.push_back(toB2(p));
                shape.Set(v.data(), static_cast<int32>(v.size()));
                def.shape = &shape;
                r.fixtures.push_back(body->CreateFixture(&def));
            }
        }
        if (r.attached) markMass(*r.attached);
    }

    void turnOff(ColliderRec& r, Cause cause) {
        destroyFixtures(r);
        r.on = false;
        endPairs(r, cause);
    }

    void refreshCollider(ColliderRec& r, Cause cause) {
        Collider2D& c = *r.collider;
        GameObject& g = c.gameObject();
        Transform& t = g.transform();
        const bool poseChanged = t.poseVersion() != r.poseSeen;
        // A move changes which body holds the collider only through its parents (it may have
        // been moved under another or out of one); bodies coming or going bump the epoch.
        const bool ownBody = r.attached && r.attached->rb->gameObjectPtr() == &g;
        if ((poseChanged && !ownBody && (g.parent() || r.attached)) || r.epochSeen != epoch) {
            Rigidbody2D* rb = g.getComponentInParent<Rigidbody2D>();
            BodyRec* want = rb ? rb->rec_ : nullptr;
            if (want != r.attached) {
                destroyFixtures(r);
                r.attached = want;
            }
            r.epochSeen = epoch;
        }
        const bool want = c.isActiveAndEnabled() && (!r.attached || (r.attached->on && r.attached->body));
        if (!want) {
            if (r.on) turnOff(r, cause);
            return;
        }
        if (!poseChanged && r.on && r.built.valid && r.built.settings == c.settingsVersion_) return;
        r.poseSeen = t.poseVersion();
        const Pose2D cp = poseOf(t);
        if (std::abs(cp.scale.x) < kZeroScale || std::abs(cp.scale.y) < kZeroScale) {
            if (r.on) turnOff(r, cause);
            return;
        }
        r.on = true;
        if (!r.attached) bareChanged = true;  // it may have moved, come on or changed its depth
        ShapeKey key;
        key.valid = true;
        key.scale = cp.scale;
        key.settings = c.settingsVersion_;
        if (r.attached) {
            const Transform& bt = r.attached->rb->transform();
            const Pose2D bp = &bt == &t ? cp : poseOf(bt);  // on the body's own object: no offset
            key.relPosition = rotate(cp.position - bp.position, -bp.angle);
            key.relAngle = wrap180(cp.angle - bp.angle);
        } else {
            if (!r.ownBody) {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position = toB2(cp.position);
                def.angle = cp.angle * kDegToRad;
                r.ownBody = b2w.CreateBody(&def);
            } else {
                r.ownBody->SetTransform(toB2(cp.position), cp.angle * kDegToRad);
            }
        }
        const float z = t.position().z;
        r.hasDepth = c.depth_ > 0;
        r.zMin = z - c.depth_ * 0.5f;
        r.zMax = z + c.depth_ * 0.5f;
        if (!key.same(r.built) || r.fixtures.empty()) build(r, key);
    }

    void removeCollider(ColliderRec& r) {
        endPairs(r, Cause::Teardown);
        std::erase_if(pendingExits, [&](const Event& e) { return e.key.a == r.order || e.key.b == r.order; });
        destroyFixtures(r);
        if (r.ownBody) b2w.DestroyBody(r.ownBody);
        r.ownBody = nullptr;
        r.collider->rec_ = nullptr;
        std::erase(changed, &r);
        Watch* w = r.watch;
        if (w) std::erase(w->colliders, &r);
        r.gone = true;
        auto it = std::find_if(colliders.begin(), colliders.end(), [&](const auto& p) { return p.get() == &r; });
        if (it != colliders.end()) {
            if (dispatching) retired.push_back(std::move(*it));
            colliders.erase(it);
        }
        release(w);
    }

    void removeBody(BodyRec& br) {
        for (auto& r : colliders) {
            if (r->attached != &br) continue;
            r->fixtures.clear();  // they go with the body
            r->built.valid = false;
            r->attached = nullptr;
            bareChanged = true;
            bodiedChanged = true;
            r->epochSeen = ~0ull;
            markChanged(*r);
        }
        if (br.body) b2w.DestroyBody(br.body);
        br.rb->rec_ = nullptr;
        ++epoch;
        std::erase(massQueue, &br);
        if (br.moveQueued) std::erase(moving, &br);
        liveChanged = true;
        Watch* w = br.watch;
        if (w) w->body = nullptr;
        std::erase_if(bodies, [&](const auto& p) { return p.get() == &br; });
        release(w);
    }

    // ---------------------------------------------------------------- sync
    // Walks over records ask for what the next ones read a few entries early, so the waits
    // for memory overlap: the record first, then what it points at. Nothing is freed meanwhile.
    static constexpr std::size_t kFar = 8, kNear = 4;
    static void warmBody(const std::vector<std::pair<std::uint64_t, BodyRec*>>& list, std::size_t i) {
        if (i + kFar < list.size()) __builtin_prefetch(list[i + kFar].second);
        if (i + kNear < list.size()) {
            const BodyRec* b = list[i + kNear].second;
            __builtin_prefetch(b->rb);
            __builtin_prefetch(b->body);
        }
    }
    static void warmCollider(const std::vector<std::pair<std::uint64_t, ColliderRec*>>& list, std::size_t i) {
        if (i + kFar < list.size()) __builtin_prefetch(list[i + kFar].second);
        if (i + kNear < list.size()) {
            const ColliderRec* r = list[i + kNear].second;
            __builtin_prefetch(r->collider);
            __builtin_prefetch(r->object);
            __builtin_prefetch(r->attached);
        }
    }

    // In the records' order, each once. What moved is mostly queued in that order already.
    template <class T>
    static void inPlaceOrder(std::vector<std::pair<std::uint64_t, T*>>& v) {
        if (!std::is_sorted(v.begin(), v.end())) std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }

    // Only what moved or changed since the last sync is looked at, in the order of the records.
    void sync() {
        if (syncing || stepping) return;
        syncing = true;
        // The queues swap with kept lists, so neither is allocated anew each step.
        auto& movedNow = syncMoved;
        movedNow.clear();
        std::swap(moved, movedNow);
        auto& changedNow = syncColliders;
        changedNow.clear();
        std::swap(changed, changedNow);
        for (Watch* w : movedNow) w->queued = false;
        for (ColliderRec* r : changedNow) r->changedQueued = false;
        if (syncEverything) {
            syncEverything = false;
            for (std::size_t i = 0; i < bodies.size(); ++i) refreshBody(*bodies[i]);
            for (std::size_t i = 0; i < colliders.size(); ++i) refreshCollider(*colliders[i], Cause::Sync);
        } else {
            auto& bs = syncBodies;
            auto& cs = syncRecs;
            bs.clear();
            cs.clear();
            for (ColliderRec* r : changedNow) cs.emplace_back(r->seq, r);
            for (Watch* w : movedNow) {
                if (w->body) bs.emplace_back(w->body->seq, w->body);
                for (ColliderRec* r : w->colliders) cs.emplace_back(r->seq, r);
            }
            inPlaceOrder(bs);
            for (std::size_t i = 0; i < bs.size(); ++i) {
                warmBody(bs, i);
                refreshBody(*bs[i].second);
            }
            for (ColliderRec* r : changed) {  // bodies that went off or on
                r->changedQueued = false;
                cs.emplace_back(r->seq, r);
            }
            changed.clear();
            inPlaceOrder(cs);
            for (std::size_t i = 0; i < cs.size(); ++i) {
                warmCollider(cs, i);
                refreshCollider(*cs[i].second, Cause::Sync);
            }
        }
        flushMass();
        syncing = false;
    }

    // ---------------------------------------------------------------- pairs
    void endPairs(ColliderRec& r, Cause cause) {
        auto ofR = [&](const Known& k) { return k.pair.ra == &r || k.pair.rb == &r; };
        const auto sortedEnd = pairs.begin() + static_cast<std::ptrdiff_t>(pairsSorted);
        const auto inSorted = std::count_if(pairs.begin(), sortedEnd, ofR);
        if (inSorted == 0 && std::none_of(sortedEnd, pairs.end(), ofR)) return;
        ++r.pairsEnded;
        if (cause != Cause::Teardown) {
            std::vector<Known> gone;
            std::copy_if(pairs.begin(), pairs.end(), std::back_inserter(gone), ofR);
            std::stable_sort(gone.begin(), gone.end(), [](const Known& x, const Known& y) { return x.key < y.key; });
            for (const Known& k : gone)
                pendingExits.push_back({Kind::Exit, k.key, Ref<Collider2D>(k.pair.ra->collider),
                                        Ref<Collider2D>(k.pair.rb->collider), {}, {0, 0}});
        }
        std::erase_if(pairs, ofR);
        pairsSorted -= static_cast<std::size_t>(inSorted);
    }

    static PairKey keyOf(ColliderRec* x, ColliderRec* y, bool trigger, Pair& out) {
        if (x->order > y->order) std::swap(x, y);
        out = {x, y};
        return {x->order, y->order, trigger};
    }

    // A trigger `self` meets `other` where their shapes overlap. The same rules as ever: two
    // colliders without a body never meet, nor two on one body, nor depths that miss.
    void testTrigger(const Swept& self, const Swept& other) {
        ColliderRec* s = self.rec;
        ColliderRec* o = other.rec;
        if (s == o) return;
        if (!s->attached && !o->attached) return;
        if (s->attached && s->attached == o->attached) return;
        if (!zRangesMeet(*s, *o)) return;
        if (!b2TestOverlap(self.shape, 0, other.shape, 0, *self.at, *other.at)) return;
        Found& f = found.emplace_back();
        f.key = keyOf(s, o, true, f.pair);
        f.seq = static_cast<std::uint32_t>(found.size());
    }

    void gather(ColliderRec& r, std::vector<Swept>& into) {
        for (b2Fixture* f : r.fixtures) {
            // Box2D counts shapes a hair apart as overlapping: the boxes get a margin, so the
            // shape test alone decides, as it did behind the broad phase's fat boxes.
            const b2AABB& box = f->GetAABB(0);
            into.push_back({box.lowerBound.x - kSweepMargin, box.upperBound.x + kSweepMargin,
                            box.lowerBound.y - kSweepMargin, box.upperBound.y + kSweepMargin, &box, f->GetShape(),
                            &f->GetBody()->GetTransform(), &r, r.order, r.trigger});
        }
    }

    // Two shapes whose boxes overlap along x: where one is a trigger, their shapes are tested next.
    void meet(const Swept& x, const Swept& y) {
        if (!x.trigger && !y.trigger) return;
        if (y.maxY < x.minY || y.minY > x.maxY) return;
        // Two triggers: the earlier collider asks, as each trigger asked for itself.
        if (x.trigger && (!y.trigger || x.order < y.order)) candidates.emplace_back(&x, &y);
        else candidates.emplace_back(&y, &x);
    }

    // Every pair touching now, by key (a flat list, sorted once: cheaper than a tree). Trigger
    // pairs come from one sweep along x over the boxes of the shapes on bodies, each of which
    // also looks into the kept list of bare shapes: each pair of boxes that overlap is looked at
    // once, in flat lists, whatever the number of colliders.
    void currentPairs() {
        found.clear();
        candidates.clear();
        auto byLeft = [](const Swept& x, const Swept& y) { return x.minX < y.minX; };
        if (bareChanged) {
            bareChanged = false;
            bare.clear();
            bareWidest = 0;
            for (auto& rp : colliders)
                if (rp->on && !rp->attached) gather(*rp, bare);
            std::sort(bare.begin(), bare.end(), byLeft);
            for (const Swept& b : bare) bareWidest = std::max(bareWidest, b.maxX - b.minX);
        }
        if (bodiedChanged) {
            bodiedChanged = false;
            swept.clear();
            for (auto& rp : colliders)
                if (rp->on && rp->attached && rp->attached->on) gather(*rp, swept);
        } else {
            constexpr std::size_t kAhead = 8;  // the boxes are scattered: ask for them early
            for (std::size_t i = 0; i < swept.size(); ++i) {
                if (i + kAhead < swept.size()) __builtin_prefetch(swept[i + kAhead].box);
                Swept& x = swept[i];
                const b2AABB& box = *x.box;
                x.minX = box.lowerBound.x - kSweepMargin;
                x.maxX = box.upperBound.x + kSweepMargin;
                x.minY = box.lowerBound.y - kSweepMargin;
                x.maxY = box.upperBound.y + kSweepMargin;
            }
        }
        // Insertion sort: last step's order is nearly right, so this is about one pass.
        for (std::size_t i = 1; i < swept.size(); ++i) {
            if (!byLeft(swept[i], swept[i - 1])) continue;
            Swept x = swept[i];
            std::size_t j = i;
            for (; j > 0 && byLeft(x, swept[j - 1]); --j) swept[j] = swept[j - 1];
            swept[j] = x;
        }
        std::size_t from = 0;
        for (std::size_t i = 0; i < swept.size(); ++i) {
            const Swept& x = swept[i];
            for (std::size_t j = i + 1; j < swept.size() && swept[j].minX <= x.maxX; ++j) meet(x, swept[j]);
            // The bare shapes that reach into x start at most the widest one's width left of it;
            // x's left edge only grows along the sweep, so the first of them is walked to, not searched.
            const float left = x.minX - bareWidest;
            while (from < bare.size() && bare[from].minX < left) ++from;
            for (std::size_t j = from; j < bare.size() && bare[j].minX <= x.maxX; ++j)
                if (bare[j].maxX >= x.minX) meet(x, bare[j]);
        }
        constexpr std::size_t kTestAhead = 6;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i + kTestAhead < candidates.size()) {
                const auto [self, other] = candidates[i + kTestAhead];
                __builtin_prefetch(self->rec);
                __builtin_prefetch(other->rec);
                __builtin_prefetch(self->shape);
                __builtin_prefetch(other->shape);
                __builtin_prefetch(reinterpret_cast<const char*>(other->shape) + 64);  // a polygon's points
                __builtin_prefetch(self->at);
                __builtin_prefetch(other->at);
            }
            testTrigger(*candidates[i].first, *candidates[i].second);
        }
        for (const Touch& t : touching) {
            // No contact of a collider that is off is left: going off destroys its fixtures.
            assert(t.contact->IsTouching() && t.pair.ra->on && t.pair.rb->on);
            assert(t.contact->IsEnabled() == !touchOff.contains(t.contact));
            if (!touchOff.empty() && touchOff.contains(t.contact)) continue;
            Found& f = found.emplace_back();
            f.key = t.key;
            f.pair = t.pair;
            f.contact = t.contact;
            f.seq = static_cast<std::uint32_t>(found.size());
        }
        listRanked = false;
        foundSorter.sort(found);
    }

    // The enter of the pair found at [from, to): for a solid pair the points of all its contacts
    // in the order found, and the velocity of the last contact that has one.
    Event enterOf(std::size_t from, std::size_t to) {
        if (to - from > 1 && found[from].contact) inListOrder(from, to);
        const Found& first = found[from];
        Event e{Kind::Enter, first.key, Ref<Collider2D>(first.pair.ra->collider),
                Ref<Collider2D>(first.pair.rb->collider), {}, {0, 0}};
        for (std::size_t i = from; i < to; ++i) {
            b2Contact* k = found[i].contact;
            if (!k) continue;
            const bool raIsA = recOf(k->GetFixtureA()) == first.pair.ra;
            b2WorldManifold wm;
            k->GetWorldManifold(&wm);
            // Box2D's normal points from fixture A to B; ours points towards the pair's first.
            const Vec2 towardsFirst = raIsA ? -fromB2(wm.normal) : fromB2(wm.normal);
            for (int p = 0; p < k->GetManifold()->pointCount; ++p)
                e.points.push_back({fromB2(wm.points[p]), towardsFirst});
            if (auto it = newContactVelocity.find(k); it != newContactVelocity.end())
                e.relativeVelocity = raIsA ? fromB2(it->second) : -fromB2(it->second);
        }
        return e;
    }

    // The contacts of one pair in the order of Box2D's list, as they were always reported.
    void inListOrder(std::size_t from, std::size_t to) {
        if (!listRanked) {
            listRanked = true;
            listRank.clear();
            std::uint32_t rank = 0;
            for (b2Contact* k = b2w.GetContactList(); k; k = k->GetNext()) listRank.emplace(k, rank++);
        }
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(from), found.begin() + static_cast<std::ptrdiff_t>(to),
                  [&](const Found& x, const Found& y) { return listRank.at(x.contact) < listRank.at(y.contact); });
    }

    // ---------------------------------------------------------------- dispatch
    // The callbacks of one side. Only the components that take contacts are called, from a
    // copy of their list (a callback may add some); the caller holds both objects, so those
    // stay allocated while they are listed, and they leave the list only after they died.
    void sendTo(Collider2D& own, Collider2D& other, Kind kind, bool trigger, const Event* solid, bool first) {
        GameObject* g = own.gameObjectPtr();
        if (!g || !g->activeInHierarchy() || g->contactReceivers().empty()) return;
        const auto& listed = g->contactReceivers();
        // Most objects have one or two receivers: their copy stays on the stack.
        constexpr std::size_t kFew = 4;
        if (listed.size() <= kFew) {
            Component* few[kFew];
            std::copy(listed.begin(), listed.end(), few);
            sendAll({few, listed.size()}, *g, own, other, kind, trigger, solid, first);
            return;
        }
        auto comps = std::move(receivers);
        comps.assign(listed.begin(), listed.end());
        sendAll(comps, *g, own, other, kind, trigger, solid, first);
        comps.clear();
        receivers = std::move(comps);
    }

    static void sendAll(std::span<Component* const> comps, GameObject& g, Collider2D& own, Collider2D& other,
                        Kind kind, bool trigger, const Event* solid, bool first) {
        const std::uint64_t deaths = Object::deaths();
        Collision2D col;
        if (!trigger) {
            col.collider = Ref<Collider2D>(&other);
            col.otherCollider = Ref<Collider2D>(&own);
            col.rigidbody = Ref<Rigidbody2D>(other.attachedRigidbody());
            col.contacts = solid->points;
            col.relativeVelocity = first ? solid->relativeVelocity : -solid->relativeVelocity;
            if (!first)
                for (auto& cp : col.contacts) cp.normal = -cp.normal;
        }
        for (Component* c : comps) {
            // Something died during the callbacks: c may have left its object since.
            const auto& listed = g.contactReceivers();
            if (Object::deaths() != deaths && std::find(listed.begin(), listed.end(), c) == listed.end()) continue;
            if (!c->alive() || !g.activeInHierarchy()) continue;
            if (trigger) {
                if (kind == Kind::Enter) c->onTriggerEnter(other);
                else if (kind == Kind::Stay) c->onTriggerStay(other);
                else c->onTriggerExit(other);
            } else {
                if (kind == Kind::Enter) c->onCollisionEnter(col);
                else if (kind == Kind::Exit) c->onCollisionExit(col);
            }
            if (!other.alive()) break;
        }
    }

    // Both objects are held while their callbacks run: a callback may free them at once (a
    // scene switch), and the other side and the later components must not be touched freed.
    void deliver(Collider2D& a, Collider2D& b, Kind kind, bool trigger, const Event* solid) {
        const std::shared_ptr<Object> holdA = a.gameObject().weak_from_this().lock();
        const std::shared_ptr<Object> holdB = b.gameObject().weak_from_this().lock();
        sendTo(a, b, kind, trigger, solid, true);
        if (a.alive() && b.alive()) sendTo(b, a, kind, trigger, solid, false);
    }

    void deliver(const Event& e) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b) return;
        deliver(*a, *b, e.kind, e.key.trigger, &e);
    }

    void flushPending() {
        if (dispatching) return;
        dispatching = true;
        for (int round = 0; round < 16 && !pendingExits.empty(); ++round) {
            auto batch = std::move(pendingExits);
            pendingExits.clear();
            for (const Event& e : batch) deliver(e);
        }
        dispatching = false;
        retired.clear();
    }

    // A stay reaches two records, their colliders and objects and the objects' receivers, all
    // over memory: each level is asked for a few stays before it is read, so the waits overlap.
    // Records outlive the dispatch; objects are read through only while none has died.
    static void warmStay(const std::vector<Stay>& stays, std::size_t i, std::uint64_t deathsBefore) {
        if (i + 12 < stays.size()) {
            __builtin_prefetch(stays[i + 12].ra);
            __builtin_prefetch(stays[i + 12].rb);
        }
        if (i + 6 < stays.size()) {
            const Stay& s = stays[i + 6];
            __builtin_prefetch(s.ra->collider);
            __builtin_prefetch(s.rb->collider);
            __builtin_prefetch(s.ra->object);
            __builtin_prefetch(s.rb->object);
        }
        if (i + 2 < stays.size() && Object::deaths() == deathsBefore) {
            const Stay& s = stays[i + 2];
            __builtin_prefetch(s.ra->object->contactReceivers().data());
            __builtin_prefetch(s.rb->object->contactReceivers().data());
        }
    }

    // `found` is sorted by key like `pairs`: one walk over both finds exits, stays and enters.
    void dispatch() {
        auto exitsNow = std::move(exits), entersNow = std::move(enters);
        auto staysNow = std::move(stays);
        auto kept = std::move(spare);
        kept.clear();
        std::size_t j = 0;
        auto runEnd = [&](std::size_t i) {
            while (i + 1 < found.size() && found[i + 1].key == found[i].key) ++i;
            return i + 1;
        };
        for (const Known& k : pairs) {
            while (j < found.size() && found[j].key < k.key) {
                const std::size_t end = runEnd(j);
                entersNow.push_back(enterOf(j, end));
                j = end;
            }
            if (j < found.size() && found[j].key == k.key) {
                j = runEnd(j);
                if (k.key.trigger)
                    staysNow.push_back({k.pair.ra, k.pair.rb, k.pair.ra->pairsEnded, k.pair.rb->pairsEnded});
                kept.push_back(k);
                continue;
            }
            exitsNow.push_back({Kind::Exit, k.key, Ref<Collider2D>(k.pair.ra->collider),
                                Ref<Collider2D>(k.pair.rb->collider), {}, {0, 0}});
        }
        while (j < found.size()) {
            const std::size_t end = runEnd(j);
            entersNow.push_back(enterOf(j, end));
            j = end;
        }
        std::swap(pairs, kept);
        spare = std::move(kept);
        pairsSorted = pairs.size();
        dispatching = true;
        const std::uint64_t deathsBefore = Object::deaths();  // every record's object is whole here
        auto early = std::move(pendingExits);  // switched off since the last step
        pendingExits.clear();
        for (const Event& e : early) deliver(e);
        for (const Event& e : exitsNow) deliver(e);
        for (const Event& e : entersNow) {
            // A pair becomes known only when its enter goes out, so a collider switched off by
            // an earlier callback of this step never gets an exit without an enter.
            Collider2D* a = e.a.get();
            Collider2D* b = e.b.get();
            if (!a || !b || !a->rec_ || !b->rec_ || !a->rec_->on || !b->rec_->on) continue;
            pairs.push_back({e.key, {a->rec_, b->rec_}});
            deliver(e);
        }
        for (std::size_t i = 0; i < staysNow.size(); ++i) {
            warmStay(staysNow, i, deathsBefore);
            const Stay& e = staysNow[i];
            // Still known: neither collider has left any of its pairs since the walk (a removed
            // collider leaves its pairs first, so its record says so until the dispatch ends).
            if (e.ra->gone || e.rb->gone || e.ra->pairsEnded != e.endedA || e.rb->pairsEnded != e.endedB) continue;
            Collider2D* a = e.ra->collider;
            Collider2D* b = e.rb->collider;
            if (!a->alive() || !b->alive()) continue;
            deliver(*a, *b, Kind::Stay, true, nullptr);
        }
        std::inplace_merge(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(pairsSorted), pairs.end(),
                           [](const Known& x, const Known& y) { return x.key < y.key; });
        pairsSorted = pairs.size();
        dispatching = false;
        retired.clear();
        // Emptied now (their refs would hold on to what they point at), kept for their room.
        exitsNow.clear();
        entersNow.clear();
        staysNow.clear();
        exits = std::move(exitsNow);
        enters = std::move(entersNow);
        stays = std::move(staysNow);
        flushPending();
    }

    // ---------------------------------------------------------------- step
    void rebuildLive() {
        liveChanged = false;
        live.clear();
        for (const auto& b : bodies) {
            if (!b->on || !b->body) continue;
            const RigidbodyConstraints2D cons = b->rb->constraints_;
            live.push_back({b->body, b.get(), {0, 0}, 0, hasFlag(cons, RigidbodyConstraints2D::FreezePositionX),
                            hasFlag(cons, RigidbodyConstraints2D::FreezePositionY)});
        }
    }

    void step(float dt) {
        sync();
        if (liveChanged) rebuildLive();
        constexpr std::size_t kAhead = 8;  // Box2D's bodies are scattered: ask for them early
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i + kAhead < live.size()) __builtin_prefetch(live[i + kAhead].body);
            LiveBody& l = live[i];
            b2Body* body = l.body;
            l.position = body->GetPosition();
            l.angle = body->GetAngle();
            if (body->IsFixedRotation()) body->SetAngularVelocity(0);  // Box2D would still integrate a set one
        }
        // Moves go in the bodies' order; a body that is off drops its move.
        std::sort(moving.begin(), moving.end(), [](const BodyRec* a, const BodyRec* b) { return a->seq < b->seq; });
        for (BodyRec* br : moving) {
            b2Body* body = br->body;
            if (!br->on || !body) continue;
            br->savedVelocity = body->GetLinearVelocity();
            br->savedAngularVelocity = body->GetAngularVelocity();
            if (br->movePosition) body->SetLinearVelocity((1.f / dt) * (toB2(*br->movePosition) - body->GetPosition()));
            if (br->moveRotation)
                body->SetAngularVelocity((*br->moveRotation * kDegToRad - body->GetAngle()) * (1.f / dt));
            body->SetAwake(true);
        }
        newContactVelocity.clear();
        stepping = true;
        b2w.Step(dt, kVelocityIterations, kPositionIterations);
        stepping = false;
        for (BodyRec* br : moving) {
            b2Body* body = br->body;
            if (br->on && body) {
                if (body->GetType() != b2_dynamicBody) {  // kinematic moves land exactly
                    const b2Vec2 p = br->movePosition ? toB2(*br->movePosition) : body->GetPosition();
                    const float a = br->moveRotation ? *br->moveRotation * kDegToRad : body->GetAngle();
                    body->SetTransform(p, a);
                }
                body->SetLinearVelocity(br->savedVelocity);
                body->SetAngularVelocity(br->savedAngularVelocity);
            }
            br->movePosition.reset();
            br->moveRotation.reset();
            br->moveQueued = false;
        }
        moving.clear();
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i + kAhead < live.size()) __builtin_prefetch(live[i + kAhead].body);
            const LiveBody& l = live[i];
            b2Body* body = l.body;
            if (l.freezeX || l.freezeY) {
                b2Vec2 p = body->GetPosition(), v = body->GetLinearVelocity();
                if (l.freezeX) p.x = l.position.x, v.x = 0;
                if (l.freezeY) p.y = l.position.y, v.y = 0;
                body->SetTransform(p, body->GetAngle());
                body->SetLinearVelocity(v);
            }
            // The sync left body and transform alike: a body the step did not move (asleep,
            // or kinematic at rest) has nothing to write, and its transform is not touched.
            const b2Vec2 after = body->GetPosition();
            const bool still = after.x == l.position.x && after.y == l.position.y && body->GetAngle() == l.angle;
            if (still) continue;
            writeBack(*l.rec);
        }
        currentPairs();
        dispatch();
    }

    void writeBack(BodyRec& br) {
        if (br.body->GetType() == b2_staticBody) return;
        Transform& t = br.rb->transform();
        // Where nothing else moved the object since the sync, the records of its own transform
        // learn the new pose here and the write queues nothing: the next sync would only find
        // the pose the body already has. Only x, y and the z angle change, so shapes stay.
        Watch* w = br.watch;
        const std::uint64_t before = t.poseVersion();
        bool current = w && w->transform == &t && !w->queued && br.poseSeen == before;
        for (std::size_t i = 0; current && i < w->colliders.size(); ++i) {
            const ColliderRec& r = *w->colliders[i];
            current = r.attached == &br && r.on && r.poseSeen == before;
        }
        if (current) w->quiet = true;
        const b2Vec2 p = br.body->GetPosition();
        const Vec3 wp = t.position();
        if (std::abs(p.x - wp.x) > 1e-6f || std::abs(p.y - wp.y) > 1e-6f) t.setPosition({p.x, p.y, wp.z});
        if (!br.body->IsFixedRotation()) {
            const float deg = br.body->GetAngle() * kRadToDeg;
            Vec3 e = t.eulerAngles();
            if (std::abs(wrap180(e.z - deg)) > 1e-4f) {
                e.z = deg;
                t.setEulerAngles(e);
            }
        }
        br.poseSeen = t.poseVersion();
        if (!current) return;
        w->quiet = false;
        for (ColliderRec* r : w->colliders) r->poseSeen = br.poseSeen;
    }

    // ---------------------------------------------------------------- queries
    struct CollectQuery : b2QueryCallback {
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            found.push_back(f);
            return true;
        }
    };

    static bool layerIn(const ColliderRec& r, std::uint32_t mask) {
        const int layer = r.collider->gameObject().layer();
        return layer >= 0 && layer < 32 && (mask >> layer & 1u) != 0;
    }

    struct DrawKey {
        int layer = 0, order = 0;
    };
    static DrawKey drawKeyOf(const GameObject& g) {
        for (const GameObject* o = &g; o; o = o->parent())
            if (const Drawable* d = o->getComponent<Drawable>()) return {d->sortingLayerIndex(), d->sortingOrder()};
        return {};
    }

    Collider2D* overlapPoint(Vec2 point, std::uint32_t mask) {
        sync();
        CollectQuery q;
        b2AABB box;
        box.lowerBound = toB2(point - Vec2(1e-4f));
        box.upperBound = toB2(point + Vec2(1e-4f));
        b2w.QueryAABB(&q, box);
        ColliderRec* best = nullptr;
        DrawKey bestKey;
        float bestZ = 0;
        for (b2Fixture* f : q.found) {
            ColliderRec* r = recOf(f);
            if (!r->on || r == best || !layerIn(*r, mask) || !f->TestPoint(toB2(point))) continue;
            const GameObject& g = r->collider->gameObject();
            const DrawKey k = drawKeyOf(g);
            const float z = g.transform().position().z;
            bool better = !best;
            if (!better) {
                if (k.layer != bestKey.layer) better = k.layer > bestKey.layer;
                else if (k.order != bestKey.order) better = k.order > bestKey.order;
                else if (z != bestZ) better = z < bestZ;
                else better = r->order > best->order;
            }
            if (better) {
                best = r;
                bestKey = k;
                bestZ = z;
            }
        }
        return best ? best->collider : nullptr;
    }

    std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, std::uint32_t mask) {
        sync();
        std::vector<Collider2D*> out;
        if (!(radius >= 0)) return out;
        b2CircleShape circle;
        circle.m_p = toB2(center);
        circle.m_radius = std::max(radius, 1e-6f);
        b2Transform identity;
        identity.SetIdentity();
        CollectQuery q;
        b2AABB box;
        circle.ComputeAABB(&box, identity, 0);
        b2w.QueryAABB(&q, box);
        std::vector<ColliderRec*> hits;
        for (b2Fixture* f : q.found) {
            ColliderRec* r = recOf(f);
            if (!r->on || !layerIn(*r, mask)) continue;
            if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) continue;
            hits.push_back(r);
        }
        std::sort(hits.begin(), hits.end(), [](auto* a, auto* b) { return a->order < b->order; });
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
        for (ColliderRec* r : hits) out.push_back(r->collider);
        return out;
    }
};

// -------------------------------------------------------------------- PhysicsService

void physics_detail::forget(ColliderRec& r) { r.owner->removeCollider(r); }
void physics_detail::forget(BodyRec& r) { r.owner->removeBody(r); }
void physics_detail::settingsChanged(ColliderRec& r) { r.owner->markChanged(r); }
void physics_detail::massChanged(BodyRec& r) { r.owner->markMass(r); }
void physics_detail::moveQueued(BodyRec& r) { r.owner->queueMove(r); }

void physics_detail::Watch::poseChanged(Transform&) {
    if (!quiet) owner->queue(*this);
}
void physics_detail::Watch::transformGone(Transform&) { owner->transformGone(*this); }

PhysicsService::PhysicsService(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsService::~PhysicsService() = default;

PhysicsService* PhysicsService::of(World& world) { return world.service<PhysicsService>(); }

PhysicsService& PhysicsService::install(World& world) {
    if (auto* s = of(world)) return *s;
    return *world.setService(std::make_shared<PhysicsService>(world));
}

void PhysicsService::fixedStep() { step(Time::kFixedDeltaTime); }

void PhysicsService::step(float dt) {
    if (dt <= 0 || impl_->stepping || impl_->dispatching) return;
    impl_->step(dt);
}

void PhysicsService::sync() { impl_->sync(); }

void PhysicsService::objectDestroyed(GameObject& object) {
    // Components that never ran onDestroy (not woken) hold no record; this is the safety net.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        for (const auto& c : g->components()) {
            if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->rec_) impl_->removeCollider(*col->rec_);
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->rec_) impl_->removeBody(*rb->rec_);
        }
        for (const auto& ch : g->children()) stack.push_back(ch.get());
    }
}

Vec2 PhysicsService::gravity() const { return fromB2(impl_->b2w.GetGravity()); }
void PhysicsService::setGravity(Vec2 g) { impl_->b2w.SetGravity(toB2(g)); }

Collider2D* PhysicsService::overlapPoint(Vec2 point, std::uint32_t layerMask) {
    return impl_->overlapPoint(point, layerMask);
}

std::vector<Collider2D*> PhysicsService::overlapCircleAll(Vec2 center, float radius, std::uint32_t layerMask) {
    return impl_->overlapCircleAll(center, radius, layerMask);
}

std::size_t PhysicsService::pairCount() const { return impl_->pairs.size(); }

namespace {
// onDisable with the component still active and enabled only happens while a whole scene (or
// the world) is torn down: those objects leave without exits.
bool tearingDown(const Component& c) { return c.isActiveAndEnabled(); }
}  // namespace

void PhysicsService::colliderEnabled(Collider2D& c) {
    ColliderRec& r = impl_->ensureRec(c);
    if (impl_->stepping) return;
    impl_->refreshCollider(r, Cause::Hook);
    impl_->flushMass();
    impl_->flushPending();
}

void PhysicsService::colliderDisabled(Collider2D& c) {
    if (!c.rec_ || impl_->stepping) return;
    const Cause cause = tearingDown(c) ? Cause::Teardown : Cause::Hook;
    if (c.rec_->on) impl_->turnOff(*c.rec_, cause);
    if (cause == Cause::Hook) impl_->flushPending();
}

void PhysicsService::colliderDestroyed(Collider2D& c) {
    if (!c.rec_) return;
    if (!tearingDown(c)) {
        if (c.rec_->on) impl_->turnOff(*c.rec_, Cause::Hook);
        impl_->flushPending();  // exits queued by a query since it went off still go out
    }
    if (c.rec_) impl_->removeCollider(*c.rec_);
}

void PhysicsService::bodyEnabled(Rigidbody2D& rb) {
    impl_->ensureBody(rb);
    impl_->queueTree(rb.gameObject());  // its colliders come back on with it
    impl_->sync();
    impl_->flushPending();
}

void PhysicsService::bodyDisabled(Rigidbody2D& rb) {
    if (!rb.rec_ || impl_->stepping) return;
    const Cause cause = tearingDown(rb) ? Cause::Teardown : Cause::Hook;
    BodyRec& br = *rb.rec_;
    if (br.body && br.on) {
        br.body->SetEnabled(false);
        br.on = false;
        impl_->bodiedChanged = true;
        impl_->liveChanged = true;
    }
    for (auto& r : impl_->colliders)
        if (r->attached == &br && r->on) impl_->turnOff(*r, cause);
    if (cause == Cause::Hook) impl_->flushPending();
}

void PhysicsService::bodyDestroyed(Rigidbody2D& rb) {
    if (!rb.rec_) return;
    impl_->removeBody(*rb.rec_);
}

void PhysicsService::bodySettingsChanged(Rigidbody2D& rb) {
    if (!rb.rec_) return;
    impl_->liveChanged = true;  // its frozen axes may have changed
    if (impl_->stepping) return;
    BodyRec& br = *rb.rec_;
    impl_->applySettings(br);
    const bool wasOn = br.on;
    impl_->refreshBody(br);
    if (wasOn && !br.on) {
        for (auto& r : impl_->colliders)
            if (r->attached == &br && r->on) impl_->turnOff(*r, Cause::Hook);
    } else if (!wasOn && br.on) {
        for (auto& r : impl_->colliders)
            if (r->attached == &br) impl_->refreshCollider(*r, Cause::Hook);
    }
    if (br.massDirty) impl_->applyMass(br);
    impl_->flushMass();
    impl_->flushPending();
}

}  // namespace engine
