#include "engine/anim/skeleton_animation.hpp"

#include <filesystem>

#include "engine/anim/rig_data.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {
const std::string kNone;

std::shared_ptr<const RigData> loadRigByName(const std::string& name) {
    static std::unordered_map<std::string, std::shared_ptr<const RigData>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::filesystem::path path = std::filesystem::path(WOBBLE_DATA_DIR) / "rigs" / (name + ".json");
    RigLoadResult r = loadRigFile(path);
    if (!r.ok()) log::error("Rig \"", name, "\" could not be loaded from ", path.string());
    cache[name] = r.rig;
    return r.rig;
}
}  // namespace

void SkeletonAnimation::awake() {
    if (!data_ && !rig.empty()) {
        // Rig names come from scene data: keep them to plain file names.
        if (rig.find('/') != std::string::npos || rig.find("..") != std::string::npos) {
            log::error("Rig name \"", rig, "\" is not a plain name");
        } else {
            data_ = loadRigByName(rig);
        }
    }
    if (!startingAnimation.empty() && track0_.animation.empty()) setAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::update() {
    if (track0_.animation.empty()) return;
    const float dt = world().time().deltaTime() * timeScale;
    track0_.time += dt;
    const float len = animationLength(track0_.animation);
    if (len <= 0) return;
    if (track0_.loop) {
        if (track0_.time >= len) {
            while (track0_.time >= len) track0_.time -= len;
            onComplete.invoke(track0_.animation);
        }
    } else if (!track0_.complete && track0_.time >= len) {
        track0_.time = len;
        track0_.complete = true;
        onComplete.invoke(track0_.animation);
    }
}

void SkeletonAnimation::setAnimation(int track, std::string_view name, bool loop) {
    if (track != 0) return;
    if (data_ && !hasAnimation(name)) log::warning("Animation \"", name, "\" not found in rig \"", rig, "\"");
    track0_ = Track{std::string(name), loop, 0.f, false};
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
        if (data_->findAnimation(name)) return data_->animationLength(name);
    }
    auto it = lengths_.find(std::string(name));
    return it == lengths_.end() ? 0.f : it->second;
}

bool SkeletonAnimation::hasAnimation(std::string_view name) const {
    return (data_ && data_->findAnimation(name)) || lengths_.count(std::string(name)) > 0;
}

void SkeletonAnimation::setRigData(std::shared_ptr<const RigData> data) { data_ = std::move(data); }

void registerSkeletonAnimation(TypeRegistry& registry) {
    registry.add<SkeletonAnimation>("SkeletonAnimation")
        .field("rig", &SkeletonAnimation::rig)
        .field("startingAnimation", &SkeletonAnimation::startingAnimation)
        .field("startingLoop", &SkeletonAnimation::startingLoop)
        .field("timeScale", &SkeletonAnimation::timeScale)
        .field("color", &SkeletonAnimation::color)
        .property<std::string>(
            "animation", [](const SkeletonAnimation& s) { return s.currentAnimation(); }, nullptr)
        .op("SetAnimation", 3, [](SkeletonAnimation& s, const std::vector<Json>& a, ReferenceResolver*) -> Json {
            if (a.size() != 3 || !a[0].is_number_integer() || !a[1].is_string() || !a[2].is_boolean())
                throw FieldError("SetAnimation takes a track, a name and a loop flag");
            s.setAnimation(a[0].get<int>(), a[1].get<std::string>(), a[2].get<bool>());
            return nullptr;
        });
}

}  // namespace engine
