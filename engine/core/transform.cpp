/*
 * Keeps a local pose (position, Euler degrees, scale) and derives the world pose from it through
 * the parents. Setters write local values and mark the cached matrix stale; that mark runs down to
 * the children and out to a pose watcher, and the matrix is built again when it is next read.
 * World setters turn their input into local values through the parent first. Moves between parents
 * and among siblings edit the owning lists in GameObject and Scene directly.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {
// fmod keeps the sign of its input, so -90 stays -90 and the added 360 makes it 270.
float wrap360(float d) {
    float r = std::fmod(d, 360.f);
    if (r < 0) r += 360.f;
    if (r >= 359.9995f) r = 0;  // keep 360 - epsilon from reading as 360
    return r;
}
}  // namespace

Quat eulerToQuat(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts first on a vector. quatToEuler relies on this order, so the two
    // must change together.
    return qy * qx * qz;
}

Vec3 quatToEuler(Quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm stores columns first; M takes row, then column.
    auto M = [&](int r, int c) { return m[c][r]; };
    // For this rotation order, element (1, 2) is -sin x. Rounding can push it slightly past 1,
    // where asin would give NaN.
    const float sx = std::clamp(-M(1, 2), -1.f, 1.f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(M(0, 2), M(2, 2));
        z = std::atan2(M(1, 0), M(1, 1));
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis and can't be told apart,
        // so y takes the whole turn. Euler (90, 50, 20) reads back as (90, 30, 0).
        y = std::atan2(-M(2, 0), M(0, 0));
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

// Takes over the local pose alone. The watcher, the related_ flag and the version start at their
// defaults, and dirty_ starts true, so the matrix is built for the copy's own place.
Transform::Transform(const Transform& o)
    : Component(o), localPosition_(o.localPosition_), localEuler_(o.localEuler_), localScale_(o.localScale_) {}

Transform::~Transform() {
    if (watcher_) watcher_->transformGone(*this);
}

void Transform::tellMoved() {
    if (watcher_) watcher_->poseChanged(*this);
    if (!related_ || !gameObjectPtr()) return;
    // markDirty on a child comes back here for its own children, so the whole subtree goes stale.
    // It does not stop at one that is already stale, because watchers and versions must see each
    // move.
    for (const auto& ch : gameObject().children()) ch->transform().markDirty();
}

void Transform::setLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    markDirty();
}
Quat Transform::localRotation() const { return eulerToQuat(localEuler_); }
void Transform::setLocalRotation(Quat q) {
    // The angles are worked out anew, so they may differ from ones set before: (100, 0, 0) comes
    // back as (80, 180, 180), the same rotation.
    localEuler_ = quatToEuler(q);
    markDirty();
}

const Mat4& Transform::localToWorld() const {
    // Relies on a stale parent having stale descendants, which markDirty ensures; a clean matrix
    // can then be returned without looking at the parents.
    if (dirty_) {
        Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation()) *
                     glm::scale(Mat4(1.f), localScale_);
        const Transform* p = parent();
        world_ = p ? p->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}
// Inverted anew on each call, and finite only while no scale up the chain is 0.
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }
void Transform::setPositionUnderParent(Vec3 p) {
    // related_ stays set after a parent is lost, so setPosition can also come here for a root.
    const Transform* par = parent();
    setLocalPosition(par ? Vec3(par->worldToLocal() * Vec4(p, 1.f)) : p);
}
Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation() : localRotation();
}
void Transform::setRotation(Quat q) {
    const Transform* p = parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    setLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}
Vec3 Transform::eulerAngles() const {
    // A root gives its angles as set, 450 included; under a parent they come from the combined
    // rotation and lie in 0..360.
    if (!parent()) return localEuler_;
    return quatToEuler(rotation());
}
void Transform::setEulerAngles(Vec3 e) {
    if (!parent()) {
        setLocalEulerAngles(e);
        return;
    }
    setRotation(eulerToQuat(e));
}
Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1.f)); }
Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1.f)); }
// Rotation alone: unlike transformPoint, scale and position have no effect, so a direction keeps
// its length.
Vec3 Transform::transformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
void Transform::translate(Vec3 delta) { setPosition(position() + delta); }
// Adds to the angles one by one instead of combining rotations, and the sums are not wrapped.
void Transform::rotate(Vec3 eulerDelta) { setLocalEulerAngles(localEuler_ + eulerDelta); }

Transform* Transform::parent() const {
    if (!related_ || !gameObjectPtr()) return nullptr;
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

// Starts at this transform itself, so it is true for itself too; setParent needs that to refuse an
// object as its own parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    if (newParent == parent()) return;
    if (newParent && newParent->isChildOf(*this)) {
        log::error("Cannot parent \"", self.name(), "\" under its own descendant");
        return;
    }
    // The world pose is read through the old parent, so this must come before the detach.
    const Vec3 wPos = position();
    const Quat wRot = rotation();
    const Vec3 wScale = lossyScale();
    Scene* scene = self.scene();

    // Owns the object while it is in neither list.
    std::shared_ptr<GameObject> holder = self.world().detachForReparent(self);
    if (newParent) {
        GameObject& np = newParent->gameObject();
        self.parent_ = &np;
        // A child holds no scene of its own; that pointer is set on roots.
        self.scene_ = nullptr;
        // Set before the pose is worked out below, since parent() gives nullptr without it.
        related_ = true;
        newParent->related_ = true;
        np.children_.push_back(std::move(holder));
    } else {
        self.parent_ = nullptr;
        self.scene_ = scene ? scene : &self.world().activeOrUntitledScene();
        self.scene_->roots_.push_back(std::move(holder));
    }
    if (worldPositionStays) {
        const Transform* p = parent();
        localPosition_ = p ? Vec3(p->worldToLocal() * Vec4(wPos, 1.f)) : wPos;
        localEuler_ = quatToEuler(p ? glm::inverse(p->rotation()) * wRot : wRot);
        if (p) {
            const Vec3 ps = p->lossyScale();
            // World scale 3 under a parent scale of 2 gives local 1.5. A parent scale of 0 can't
            // be divided out, so the world value is kept.
            auto div = [](float a, float b) { return b == 0 ? a : a / b; };
            localScale_ = {div(wScale.x, ps.x), div(wScale.y, ps.y), div(wScale.z, ps.z)};
        } else {
            localScale_ = wScale;
        }
    }
    // The fields above were written directly, so this one call covers them, and also the case
    // where just the parent changed.
    markDirty();
    self.refreshActive(newParent ? newParent->gameObject().activeInHierarchy_ : true);
}

int Transform::childCount() const { return static_cast<int>(gameObject().children().size()); }
Transform* Transform::child(int index) const {
    const auto& ch = gameObject().children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[static_cast<std::size_t>(index)]->transform();
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path gives this transform. At each
// level the first child of that name is taken, without going back to try a namesake.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const auto& ch : cur->gameObject().children())
            if (ch->name() == part && !ch->isDestroyRequested()) {
                next = &ch->transform();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
    GameObject& self = gameObject();
    const auto& list = self.parent() ? self.parent()->children() : self.scene()->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &self) return static_cast<int>(i);
    return -1;
}

void Transform::setSiblingIndex(int index) {
    GameObject& self = gameObject();
    auto& list = self.parent() ? self.parent()->children_ : self.scene()->roots_;
    const int cur = siblingIndex();
    if (cur < 0) return;
    // A second owner, so that the erase does not free the object.
    auto holder = list[static_cast<std::size_t>(cur)];
    list.erase(list.begin() + cur);
    // The index counts places after the removal: in A, B, C, D, moving A to 2 gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, std::move(holder));
}

void Transform::setAsLastSibling() {
    GameObject& self = gameObject();
    const auto& list = self.parent() ? self.parent()->children() : self.scene()->roots();
    setSiblingIndex(static_cast<int>(list.size()) - 1);
}

std::uint64_t Transform::poseVersion() const { return version_; }

}  // namespace engine
