#pragma once
// Position, rotation (Euler degrees about x, y, z) and scale, in full 3D, through the parents.
#include <string_view>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Transform;

/// Told whenever a transform may have moved in the world (its own change or a parent's), so a
/// layer that mirrors poses (physics) can bring over only what moved.
class PoseWatcher {
public:
    virtual void poseChanged(Transform& t) = 0;
    /// The transform is being freed.
    virtual void transformGone(Transform& t) = 0;

protected:
    ~PoseWatcher() = default;
};

// On a cache line of its own: then the fields a move writes (after the 64 bytes of Component)
// share one line.
class alignas(64) Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& o);
    ~Transform() override;

    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    [[gnu::always_inline]] void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        markDirty();
    }
    /// Euler degrees as set (not wrapped: 450 stays 450); applied z, then x, then y.
    [[nodiscard]] Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e);
    [[nodiscard]] Quat localRotation() const;
    void setLocalRotation(Quat q);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    [[gnu::always_inline]] void setLocalScale(Vec3 s) {
        localScale_ = s;
        markDirty();
    }

    [[nodiscard]] Vec3 position() const;
    [[gnu::always_inline]] void setPosition(Vec3 p) {
        if (related_) {
            setPositionUnderParent(p);
        } else {
            setLocalPosition(p);
        }
    }
    [[nodiscard]] Quat rotation() const;
    void setRotation(Quat q);
    [[nodiscard]] Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 e);
    /// World scale, ignoring rotation skew.
    [[nodiscard]] Vec3 lossyScale() const;

    [[nodiscard]] const Mat4& localToWorld() const;
    [[nodiscard]] Mat4 worldToLocal() const;
    [[nodiscard]] Vec3 transformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 inverseTransformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 transformDirection(Vec3 d) const;
    [[nodiscard]] Vec3 right() const;
    [[nodiscard]] Vec3 up() const;
    [[nodiscard]] Vec3 forward() const;
    void translate(Vec3 delta);
    void rotate(Vec3 eulerDelta);

    [[nodiscard]] Transform* parent() const;
    /// Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const;
    [[nodiscard]] Transform* child(int index) const;
    /// Finds a descendant by a path of names separated by '/', inactive ones included.
    [[nodiscard]] Transform* find(std::string_view path) const;
    [[nodiscard]] int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    [[nodiscard]] bool isChildOf(const Transform& ancestor) const;

    /// Counts every change that may have moved this transform in the world (its own or a parent's).
    [[nodiscard]] std::uint64_t poseVersion() const;

    [[nodiscard]] bool receivesFrameCalls() const override { return false; }
    [[nodiscard]] bool receivesContacts() const final { return false; }

    /// Marks the cached world matrix of this transform and its descendants stale.
    [[gnu::always_inline]] void markDirty() {
        dirty_ = true;
        ++version_;
        if (watcher_ || related_) tellMoved();
    }

    /// The one watcher of this transform's moves, or nullptr; copies start without one.
    void setPoseWatcher(PoseWatcher* w) { watcher_ = w; }
    [[nodiscard]] PoseWatcher* poseWatcher() const { return watcher_; }

private:
    friend class World;
    void setPositionUnderParent(Vec3 p);
    /// The watcher and the children of a move.
    void tellMoved();

    // What a move writes comes first, so that it takes as few cache lines as it can.
    Vec3 localPosition_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable bool dirty_ = true;
    /// Has had a parent or a child at some time: until then a move need not look at the object.
    bool related_ = false;
    std::uint64_t version_ = 0;
    PoseWatcher* watcher_ = nullptr;
    mutable Mat4 world_{1.f};
};

/// Quaternion from Euler degrees applied z, then x, then y.
Quat eulerToQuat(Vec3 degrees);
/// Euler degrees (each in 0..360) of a rotation, inverse of eulerToQuat.
Vec3 quatToEuler(Quat q);

}  // namespace engine
