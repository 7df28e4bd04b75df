/*
 * Plays a rig's animations on a drawable component. update only moves the clock of the single
 * track and reports completion; updatePose turns that clock into bone and slot state and then lets
 * constraints adjust it; draw and bounds read the resulting pose without evaluating it. A frame
 * therefore needs update, then updatePose, before its drawing is current. Rig data is shared
 * between components, while each has its own pose.
 */
#include "engine/anim/skeleton_animation.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/anim/animation_service.hpp"
#include "engine/anim/rig_data.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {
namespace {
const std::string kNone;

// Loads a rig once per name and hands the same data to later callers. A failed load is cached as
// null too, so a broken file is reported here once and not retried.
std::shared_ptr<const RigData> loadRigByName(const std::string& name) {
    static std::unordered_map<std::string, std::shared_ptr<const RigData>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::filesystem::path path = std::filesystem::path(WOBBLE_DATA_DIR) / "rigs" / (name + ".json");
    RigLoadResult r = loadRigFile(path);
    if (!r.ok()) log::error("Rig \"", name, "\" could not be loaded from ", path.string());
    cache[name] = r.rig;
    return r.rig;
}

Mat4 toMat4(const Affine2& a) {
    Mat4 m(1.f);
    m[0] = Vec4(a.x, 0, 0);
    m[1] = Vec4(a.y, 0, 0);
    m[3] = Vec4(a.origin, 0, 1);
    return m;
}

Color toColor(const glm::vec4& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

// The copy shares the rig data but gets its own pose, overrides included. posedAnimation_ can be
// copied as a plain pointer because data_ keeps the rig it points into alive. Constraints and
// cached sprite frames aren't copied.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& o)
    : Drawable(o),
      rig(o.rig),
      startingAnimation(o.startingAnimation),
      startingLoop(o.startingLoop),
      timeScale(o.timeScale),
      color(o.color),
      onComplete(o.onComplete),
      track0_(o.track0_),
      data_(o.data_),
      lengths_(o.lengths_),
      setCount_(o.setCount_),
      pose_(o.pose_),
      posedAnimation_(o.posedAnimation_) {}

void SkeletonAnimation::awake() {
    if (!data_ && !rig.empty()) {
        // Rig names come from scene data: keep them to plain file names.
        if (rig.find('/') != std::string::npos || rig.find('\\') != std::string::npos ||
            rig.find("..") != std::string::npos) {
            log::error("Rig name \"", rig, "\" is not a plain name");
        } else {
            setRigData(loadRigByName(rig));
        }
    }
    // Comes after the rig is loaded, as setAnimation looks the name up in it. An animation set
    // before awake wins over the starting one.
    if (!startingAnimation.empty() && track0_.animation.empty()) setAnimation(0, startingAnimation, startingLoop);
    AnimationService::of(world()).add(*this);
}

void SkeletonAnimation::update() {
    if (track0_.animation.empty()) return;
    const float dt = world().time().deltaTime() * timeScale;
    track0_.time += dt;
    if (track0_.complete) {
        // Undoes the step added above, so a finished one-off stays at its end.
        track0_.time = animationLength(track0_.animation);
        return;
    }
    // A name known neither to the rig nor to lengths_ has no end: its clock runs on and nothing
    // completes.
    if (!hasAnimation(track0_.animation)) return;
    const float len = animationLength(track0_.animation);
    // A listener may set another animation: hand it a copy of the name and leave the track alone after.
    const std::string name = track0_.animation;
    if (track0_.loop) {
        if (len > 0 && track0_.time >= len) {
            // With length 2, a time of 6.5 becomes 0.5. onComplete is invoked once here, however
            // many loops the step spanned.
            track0_.time = std::fmod(track0_.time, len);
            onComplete.invoke(name);
        } else if (len > 0 && track0_.time < 0) {
            // With length 2, -0.3 becomes 1.7; wrapping backwards doesn't invoke onComplete.
            track0_.time = len + std::fmod(track0_.time, len);  // played backwards
        }
    } else if (track0_.time >= len) {
        // A one-off holds its last pose; a zero-length one completes on its first frame.
        track0_.time = len;
        // The track is settled before the listener runs, so a setAnimation call from it starts a
        // fresh track that nothing here overwrites.
        track0_.complete = true;
        onComplete.invoke(name);
    }
}

void SkeletonAnimation::setAnimation(int track, std::string_view name, bool loop) {
    if (track != 0) return;
    if (data_ && !hasAnimation(name)) log::warning("Animation \"", name, "\" not found in rig \"", rig, "\"");
    // Replacing the whole track restarts the clock even for the name already playing. An unknown
    // name is still kept as the current one, and the rig then shows its setup pose.
    track0_ = Track{std::string(name), loop, 0.f, false};
    posedAnimation_ = data_ ? data_->findAnimation(name) : nullptr;
    ++setCount_;
}

const std::string& SkeletonAnimation::currentAnimation(int track) const {
    return track == 0 ? track0_.animation : kNone;
}
bool SkeletonAnimation::isLooping(int track) const { return track == 0 && track0_.loop; }
float SkeletonAnimation::trackTime(int track) const { return track == 0 ? track0_.time : 0.f; }
bool SkeletonAnimation::isComplete(int track) const { return track == 0 && track0_.complete; }

float SkeletonAnimation::animationLength(std::string_view name) const {
    if (data_) {
        // Tested by lookup and not by length, so that a rig animation of length 0 still wins over
        // an entry in lengths_.
        if (data_->findAnimation(name)) return data_->animationLength(name);
    }
    auto it = lengths_.find(std::string(name));
    return it == lengths_.end() ? 0.f : it->second;
}

bool SkeletonAnimation::hasAnimation(std::string_view name) const {
    return (data_ && data_->findAnimation(name)) || lengths_.count(std::string(name)) > 0;
}

void SkeletonAnimation::setRigData(std::shared_ptr<const RigData> data) {
    data_ = std::move(data);
    if (data_) {
        pose_.emplace(data_);
    } else {
        pose_.reset();
    }
    // The old pointer led into the previous rig. The track's name and time are kept, so playback
    // goes on if the new rig has that animation.
    posedAnimation_ = data_ ? data_->findAnimation(track0_.animation) : nullptr;
    // Forces slotFrame to rebuild its table: its own check compares just the slot count, which two
    // rigs can share.
    frameOffset_.clear();
    frames_.clear();
    framesFrom_ = nullptr;
}

// ---------------------------------------------------------------- pose

void SkeletonAnimation::updatePose() {
    if (!pose_) return;
    if (posedAnimation_) {
        // Runs before the constraints so that they see this frame's bones. Bones that a constraint
        // sets through setBoneLocal or setBoneWorldPosition stay overridden on later frames until
        // released.
        pose_->apply(*posedAnimation_, track0_.time, track0_.loop);
    } else {
        pose_->setToSetupPose();
    }
    if (constraints_.empty()) return;
    // By index: a constraint may add or remove constraints; removed ones are compacted after.
    ++runningConstraints_;
    // The size is read on every turn, so a constraint added during the pass also runs in it.
    for (std::size_t i = 0; i < constraints_.size(); ++i) {
        ConstraintEntry& c = constraints_[i];
        if (!c.fn) continue;
        if (c.owned) {
            // An owner that is gone ends the constraint for good, while a disabled one only pauses
            // it.
            Component* owner = c.owner.get();
            if (!owner) {
                c.fn = nullptr;
                continue;
            }
            if (!owner->isActiveAndEnabled()) continue;
        }
        // The copy also keeps the callable alive while it runs, should it remove itself.
        Constraint fn = c.fn;  // the entry may move if the constraint adds another
        fn(*this);
    }
    // A depth count, not a flag: if a constraint calls updatePose again, the inner pass ends at 1
    // and must not erase entries that the outer loop is still indexing.
    if (--runningConstraints_ == 0)
        constraints_.erase(std::remove_if(constraints_.begin(), constraints_.end(),
                                          [](const ConstraintEntry& c) { return !c.fn; }),
                           constraints_.end());
}

int SkeletonAnimation::boneIndex(std::string_view bone) const {
    if (!data_) return -1;
    const int i = data_->findBone(bone);
    if (i < 0 && reportedBones_.insert(std::string(bone)).second)
        log::warning("Rig \"", data_->name, "\" has no bone \"", bone, "\"");
    return i;
}

bool SkeletonAnimation::hasBone(std::string_view bone) const { return data_ && data_->findBone(bone) >= 0; }

Vec3 SkeletonAnimation::boneWorldPosition(std::string_view bone) const {
    const int i = boneIndex(bone);
    if (i < 0 || !pose_) return transform().position();
    return transform().transformPoint(Vec3(pose_->world(i).origin, 0));
}

void SkeletonAnimation::setBoneWorldPosition(std::string_view bone, Vec3 worldPoint) {
    const int i = boneIndex(bone);
    if (i < 0 || !pose_) return;
    // Solve in the rig's plane as the (orthographic) camera sees it: the xy of the object's
    // x and y axes. An object turned edge-on has no such point; leave the bone be.
    const Mat4& m = transform().localToWorld();
    const float ax = m[0][0], ay = m[0][1], bx = m[1][0], by = m[1][1];
    const float det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-12f) return;
    // Solves for the rig point whose x times the object's x axis plus y times its y axis equals
    // (dx, dy). For an object at (10, 0) with scale 2 and no rotation, det is 4, and the world
    // point (14, 6) gives dx 4, dy 6 and the rig point (2, 3). The world z is ignored.
    const float dx = worldPoint.x - m[3][0], dy = worldPoint.y - m[3][1];
    const Vec2 rigPoint{(dx * by - bx * dy) / det, (ax * dy - dx * ay) / det};
    pose_->setWorldPosition(i, rigPoint);
}

float SkeletonAnimation::boneWorldRotation(std::string_view bone) const {
    const Mat4 m = boneToWorld(bone);
    return std::atan2(m[0][1], m[0][0]) * 57.29577951308232f;
}

Mat4 SkeletonAnimation::boneToWorld(std::string_view bone) const {
    const int i = boneIndex(bone);
    if (i < 0 || !pose_) return transform().localToWorld();
    return transform().localToWorld() * toMat4(pose_->world(i));
}

RigTransform SkeletonAnimation::boneLocal(std::string_view bone) const {
    const int i = boneIndex(bone);
    if (i < 0 || !pose_) return {};
    return pose_->local(i);
}

void SkeletonAnimation::setBoneLocal(std::string_view bone, const RigTransform& local) {
    const int i = boneIndex(bone);
    if (i < 0 || !pose_) return;
    pose_->overrideLocal(i) = local;
    pose_->updateWorld();
}

void SkeletonAnimation::releaseBone(std::string_view bone) {
    const int i = boneIndex(bone);
    if (i >= 0 && pose_) pose_->releaseOverride(i);
}

// ---------------------------------------------------------------- constraints

int SkeletonAnimation::addConstraint(Constraint fn, Component* owner) {
    const int id = nextConstraintId_++;
    // Whether there was an owner is stored apart from the reference, because a reference gone null
    // would otherwise look like a constraint that never had one.
    constraints_.push_back({id, std::move(fn), owner != nullptr, Ref<Component>(owner)});
    return id;
}

void SkeletonAnimation::removeConstraint(int id) {
    for (auto it = constraints_.begin(); it != constraints_.end(); ++it) {
        if (it->id != id) continue;
        // Erasing during a pass would shift the entries under updatePose's index and skip one.
        if (runningConstraints_ > 0) {
            it->fn = nullptr;  // compacted when the pass ends
        } else {
            constraints_.erase(it);
        }
        return;
    }
}

std::size_t SkeletonAnimation::constraintCount() const {
    return static_cast<std::size_t>(std::count_if(constraints_.begin(), constraints_.end(), [](const auto& c) {
        return c.fn && (!c.owned || c.owner.get() != nullptr);
    }));
}

// ---------------------------------------------------------------- drawing

const SpriteFrame* SkeletonAnimation::slotFrame(TextureCache& cache, int slot, int attachment) {
    const RigData& rd = *data_;
    // All slots share one flat array, and frameOffset_ holds where each slot starts. Slots with 2,
    // 0 and 3 attachments get offsets 0, 2 and 2 in an array of 5, so attachment 1 of slot 2 is
    // entry 3. The entries point to frames from the texture cache, so another cache or generation
    // discards them all.
    if (framesFrom_ != &cache || framesGeneration_ != cache.generation() || frameOffset_.size() != rd.slots.size()) {
        frameOffset_.assign(rd.slots.size(), 0);
        std::size_t n = 0;
        for (std::size_t s = 0; s < rd.slots.size(); ++s) {
            frameOffset_[s] = n;
            n += rd.slots[s].attachments.size();
        }
        frames_.assign(n, nullptr);
        framesFrom_ = &cache;
        framesGeneration_ = cache.generation();
    }
    const auto& names = rd.slots[static_cast<std::size_t>(slot)].attachments;
    if (attachment < 0 || static_cast<std::size_t>(attachment) >= names.size()) return nullptr;
    const SpriteFrame*& f = frames_[frameOffset_[static_cast<std::size_t>(slot)] + static_cast<std::size_t>(attachment)];
    if (!f) f = &cache.sprite(names[static_cast<std::size_t>(attachment)]);
    return f;
}

Bounds SkeletonAnimation::bounds() const {
    const Transform& t = transform();
    RenderService* rs = world().service<RenderService>();
    if (!pose_ || !rs) return Bounds{t.position(), {0, 0, 0}};
    TextureCache& cache = rs->textures();
    const RigBounds rb = pose_->bounds([&cache](std::string_view sprite, RigSpriteFrame& out) {
        const SpriteFrame* f = cache.findSprite(sprite);
        if (!f) return false;
        out.size = f->size;
        out.pivot = f->pivot;
        return true;
    });
    if (rb.empty) return Bounds{t.position(), {0, 0, 0}};
    const Mat4& m = t.localToWorld();
    // Starts from a corner so that the object's position isn't drawn into the box. When the object
    // is rotated, the result can be larger than its sprites need.
    Bounds b{Vec3(m * Vec4(rb.min, 0, 1)), {0, 0, 0}};
    b.encapsulate(Vec3(m * Vec4(rb.max.x, rb.min.y, 0, 1)));
    b.encapsulate(Vec3(m * Vec4(rb.min.x, rb.max.y, 0, 1)));
    b.encapsulate(Vec3(m * Vec4(rb.max, 0, 1)));
    return b;
}

void SkeletonAnimation::draw(RenderContext& context) {
    if (!pose_) return;
    const Mat4& model = transform().localToWorld();
    const int slots = static_cast<int>(data_->slots.size());
    for (int s = 0; s < slots; ++s) {
        const RigSlotState& state = pose_->slot(s);
        const Color c = color * toColor(state.color);
        if (c.a <= 0.f) continue;
        const SpriteFrame* f = slotFrame(context.textures(), s, state.attachment);
        if (!f) continue;
        // Applied right to left: placement on the bone, bone in the rig, then object in the world.
        context.drawSprite(*f, model * toMat4(pose_->slotTransform(s)), c);
    }
}

// ---------------------------------------------------------------- registry

void registerSkeletonAnimation(TypeRegistry& registry) {
    registry.add<SkeletonAnimation>("SkeletonAnimation")
        .base<Drawable>()
        .field("rig", &SkeletonAnimation::rig)
        .field("startingAnimation", &SkeletonAnimation::startingAnimation)
        .field("startingLoop", &SkeletonAnimation::startingLoop)
        .field("timeScale", &SkeletonAnimation::timeScale)
        .field("color", &SkeletonAnimation::color)
        .property<std::string>(
            "animation", [](const SkeletonAnimation& s) { return s.currentAnimation(); }, nullptr)
        .property<bool>(
            "loop", [](const SkeletonAnimation& s) { return s.isLooping(); }, nullptr)
        .property<float>(
            "trackTime", [](const SkeletonAnimation& s) { return s.trackTime(); }, nullptr)
        .property<bool>(
            "isComplete", [](const SkeletonAnimation& s) { return s.isComplete(); }, nullptr)
        .op("SetAnimation", 3, [](SkeletonAnimation& s, const std::vector<Json>& a, ReferenceResolver*) -> Json {
            // The count is tested first, so the elements are read only when they exist. A track
            // other than 0 passes this check, and setAnimation then ignores it.
            if (a.size() != 3 || !a[0].is_number_integer() || !a[1].is_string() || !a[2].is_boolean())
                throw FieldError("SetAnimation takes a track, a name and a loop flag");
            s.setAnimation(a[0].get<int>(), a[1].get<std::string>(), a[2].get<bool>());
            return nullptr;
        })
        .op("AnimationLength", 1, [](SkeletonAnimation& s, const std::vector<Json>& a, ReferenceResolver*) -> Json {
            if (a.size() != 1 || !a[0].is_string()) throw FieldError("AnimationLength takes an animation name");
            return s.animationLength(a[0].get<std::string>());
        });
}

}  // namespace engine
