/*
 * Turns an animation and a time into bone and slot state for one rig instance. Data flows from the
 * shared read-only rig into per-bone local transforms, and from those into the rig-space
 * transforms that slot placement and bounds read. Each evaluation starts over from the setup
 * values, so nothing builds up from frame to frame. Overridden bones and slots are skipped and
 * keep what the caller wrote. After a local is written directly, rig-space transforms are stale
 * until updateWorld runs.
 */
#include "engine/anim/rig_pose.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/common.hpp>

namespace engine {

float rigAnimationTime(float time, float length, bool loop) {
    if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
    if (!loop) return std::clamp(time, 0.0f, length);
    // A looping time of exactly length gives 0, while a one-off keeps length and so shows its last
    // key. With length 2, 4.5 wraps to 0.5, and -0.25 gets 2 added and becomes 1.75.
    float t = std::fmod(time, length);
    if (t < 0.0f) t += length;
    // fmod of a value just below a multiple can round up to length itself.
    return t >= length ? 0.0f : t;
}

RigPose::RigPose(std::shared_ptr<const RigData> rig) : rig_(std::move(rig)) {
    assert(rig_ && "RigPose needs a rig");
    locals_.resize(rig_->bones.size());
    worlds_.resize(rig_->bones.size());
    boneOverride_.assign(rig_->bones.size(), 0);
    slots_.resize(rig_->slots.size());
    slotOverride_.assign(rig_->slots.size(), 0);
    // Reads both override arrays, so it has to come after they are sized.
    setToSetupPose();
}

size_t RigPose::index(int bone) const {
    assert(bone >= 0 && static_cast<size_t>(bone) < locals_.size() && "bone index out of range");
    return static_cast<size_t>(bone);
}

size_t RigPose::slotIndex(int slot) const {
    assert(slot >= 0 && static_cast<size_t>(slot) < slots_.size() && "slot index out of range");
    return static_cast<size_t>(slot);
}

void RigPose::setToSetupPose() {
    const auto& bones = rig_->bones;
    for (size_t i = 0; i < bones.size(); ++i)
        if (!boneOverride_[i]) locals_[i] = bones[i].setup;
    const auto& slots = rig_->slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slotOverride_[i]) slots_[i] = {slots[i].color, slots[i].attachment};
    updateWorld();
}

void RigPose::apply(const RigAnimation& animation, float time, bool loop) {
    const float t = rigAnimationTime(time, animation.length, loop);
    const auto& bones = rig_->bones;
    const auto& slots = rig_->slots;
    for (size_t i = 0; i < bones.size(); ++i)
        if (!boneOverride_[i]) locals_[i] = bones[i].setup;
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slotOverride_[i]) slots_[i] = {slots[i].color, slots[i].attachment};

    for (const RigBoneTimeline& tl : animation.bones) {
        const auto b = static_cast<size_t>(tl.bone);
        if (boneOverride_[b]) continue;
        const RigTransform& setup = bones[b].setup;
        RigTransform& out = locals_[b];
        glm::vec2 v;
        // Offsets are added to the setup value, not to the current local, so evaluating the same
        // time twice gives the same pose. A channel whose first key lies after t leaves the setup
        // value written above.
        if (tl.translate.sample(t, v)) out.position = setup.position + v;
        float r;
        if (tl.rotate.sample(t, r)) out.rotation = setup.rotation + r;
        if (tl.scale.sample(t, v)) out.scale = setup.scale * v;
    }
    for (const RigSlotTimeline& tl : animation.slots) {
        const auto s = static_cast<size_t>(tl.slot);
        if (slotOverride_[s]) continue;
        tl.color.sample(t, slots_[s].color);
        if (!tl.attachmentTimes.empty() && t >= tl.attachmentTimes.front()) {
            // upper_bound finds the first key later than t, and the one before it is in force.
            // With times 0, 0.5, 0.5, 1 and t = 0.5 it returns index 3, so key 2 is used: the last
            // of equal keys wins. The test against the first time keeps the index from going below
            // 0.
            const auto next = std::upper_bound(tl.attachmentTimes.begin(), tl.attachmentTimes.end(), t);
            slots_[s].attachment = tl.attachmentValues[static_cast<size_t>(next - tl.attachmentTimes.begin()) - 1];
        }
    }
    updateWorld();
}

bool RigPose::apply(std::string_view animationName, float time, bool loop) {
    const RigAnimation* a = rig_->findAnimation(animationName);
    if (!a) return false;
    apply(*a, time, loop);
    return true;
}

void RigPose::updateWorld() {
    const auto& bones = rig_->bones;
    for (size_t i = 0; i < bones.size(); ++i) {
        const RigTransform& l = locals_[i];
        const Affine2 m = Affine2::fromTRS(l.position, l.rotation, l.scale);
        // Parents always come first, so their world transform is already fresh.
        worlds_[i] = bones[i].parent < 0 ? m : worlds_[static_cast<size_t>(bones[i].parent)] * m;
    }
}

RigTransform& RigPose::overrideLocal(int bone) {
    const size_t i = index(bone);
    boneOverride_[i] = 1;
    return locals_[i];
}

void RigPose::setWorldPosition(int bone, glm::vec2 rigPoint) {
    const size_t i = index(bone);
    const int parent = rig_->bones[i].parent;
    // The parent's rig-space transform must be up to date here, as its inverse takes the point
    // into the parent's space. With an unrotated, unscaled parent at (2, 0), the point (5, 1)
    // becomes the local position (3, 1).
    const glm::vec2 localPoint =
        parent < 0 ? rigPoint : worlds_[static_cast<size_t>(parent)].inverse().apply(rigPoint);
    overrideLocal(bone).position = localPoint;
    updateWorld();
}

// Clears only the flag: the local keeps its written value until the next apply or setToSetupPose.
void RigPose::releaseOverride(int bone) { boneOverride_[index(bone)] = 0; }

std::string_view RigPose::slotSprite(int slot) const {
    const size_t i = slotIndex(slot);
    const int a = slots_[i].attachment;
    const auto& names = rig_->slots[i].attachments;
    if (a < 0 || static_cast<size_t>(a) >= names.size()) return {};
    return names[static_cast<size_t>(a)];
}

Affine2 RigPose::slotTransform(int slot) const {
    const RigSlot& s = rig_->slots[slotIndex(slot)];
    return worlds_[static_cast<size_t>(s.bone)] * s.placementMatrix;
}

RigSlotState& RigPose::overrideSlot(int slot) {
    const size_t i = slotIndex(slot);
    slotOverride_[i] = 1;
    return slots_[i];
}

void RigPose::releaseSlotOverride(int slot) { slotOverride_[slotIndex(slot)] = 0; }

RigBounds RigPose::bounds(const RigSpriteLookup& lookup) const {
    RigBounds box;
    if (!lookup) return box;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].color.a <= 0.0f) continue;
        const std::string_view sprite = slotSprite(static_cast<int>(i));
        if (sprite.empty()) continue;
        RigSpriteFrame frame;
        if (!lookup(sprite, frame)) continue;
        const Affine2 m = slotTransform(static_cast<int>(i));
        // Size (2, 4) with pivot (0.5, 0) gives lo = (-1, 0) and hi = (1, 4).
        const glm::vec2 lo = -frame.pivot * frame.size;
        const glm::vec2 hi = lo + frame.size;
        const glm::vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}};
        for (const glm::vec2& c : corners) {
            const glm::vec2 p = m.apply(c);
            // The first corner replaces the default zeros, which would otherwise stretch the box
            // to the rig's origin.
            if (box.empty) {
                box.min = box.max = p;
                box.empty = false;
            } else {
                box.min = glm::min(box.min, p);
                box.max = glm::max(box.max, p);
            }
        }
    }
    return box;
}

}  // namespace engine
