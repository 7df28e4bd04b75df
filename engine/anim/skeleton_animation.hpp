#pragma once
// A skeletal animation on an object: the animation on track 0, its clock, time scale and tint.
// The pose and drawing plug in behind this same interface.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event_list.hpp"

namespace engine {

class RigData;
class TypeRegistry;

class SkeletonAnimation : public Component {
public:
    /// Name of the rig in data/rigs (without ".json"); loaded when the component wakes.
    std::string rig;
    /// Animation started when the component wakes ("" = none).
    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1.f;
    /// Tint of the whole skeleton.
    Color color = Color::white();

    void awake() override;
    void update() override;

    /// Sets `name` on a track, replacing what plays there at once (only track 0 is drawn).
    void setAnimation(int track, std::string_view name, bool loop);
    /// Name of the animation on the track ("" when none).
    [[nodiscard]] const std::string& currentAnimation(int track = 0) const;
    [[nodiscard]] bool isLooping(int track = 0) const;
    /// Seconds into the current animation of the track.
    [[nodiscard]] float trackTime(int track = 0) const;
    /// True once a non-looping animation has reached its end.
    [[nodiscard]] bool isComplete(int track = 0) const;
    /// Length in seconds of an animation of the rig; 0 when it has none of that name.
    [[nodiscard]] float animationLength(std::string_view name) const;
    [[nodiscard]] bool hasAnimation(std::string_view name) const;
    /// How many times an animation was set (a restart counts).
    [[nodiscard]] int setCount() const { return setCount_; }

    /// Uses this rig (tests and code-built objects); replaces what `rig` named.
    void setRigData(std::shared_ptr<const RigData> data);
    [[nodiscard]] const RigData* rigData() const { return data_.get(); }
    /// Lengths for animations when there is no rig (tests).
    void setAnimationLength(const std::string& name, float seconds) { lengths_[name] = seconds; }

    /// Told when a non-looping animation ends, and at each loop of a looping one.
    EventList<const std::string&> onComplete;

private:
    struct Track {
        std::string animation;
        bool loop = false;
        float time = 0;
        bool complete = false;
    };
    Track track0_;
    std::shared_ptr<const RigData> data_;
    std::unordered_map<std::string, float> lengths_;
    int setCount_ = 0;
};

void registerSkeletonAnimation(TypeRegistry& registry);

}  // namespace engine
