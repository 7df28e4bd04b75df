#pragma once
// Rig data as loaded from data/rigs/<name>.json: bones, slots and keyframed animations.
// Read-only once loaded and shared by every pose of the rig. The format is in docs/rig-format.md.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/affine2.hpp"

namespace engine {

/// How a key moves towards the next key.
enum class RigEase : std::uint8_t { Linear, Step, Smooth, Out, In, Back };

/// Maps progress 0..1 between two keys through the easing.
[[nodiscard]] float rigEase(RigEase ease, float t);
/// Reads an easing name ("linear", "step", "smooth", "out", "in", "back"); false when unknown.
[[nodiscard]] bool parseRigEase(std::string_view name, RigEase& out);

/// A bone's local transform relative to its parent.
struct RigTransform {
    glm::vec2 position{0.0f, 0.0f};  ///< world units
    float rotation = 0.0f;           ///< degrees, counter-clockwise
    glm::vec2 scale{1.0f, 1.0f};
};

struct RigBone {
    std::string name;
    int parent = -1;  ///< index of the parent bone, always lower than this bone's; -1 for a root
    RigTransform setup;
};

struct RigSlot {
    std::string name;
    int bone = 0;
    int attachment = -1;                   ///< setup attachment: index into attachments, -1 for none
    std::vector<std::string> attachments;  ///< every sprite this slot can show (setup one first)
    glm::vec4 color{1.0f};                 ///< setup colour, 0..1 per channel
    RigTransform placement;                ///< where the sprite sits on its bone
    Affine2 placementMatrix;               ///< placement as a matrix, computed at load

    /// Index of a sprite in attachments, or -1.
    [[nodiscard]] int findAttachment(std::string_view sprite) const;
};

/// Keys of one value over time, sorted by time (equal times allowed: an instant jump).
template <typename T>
struct RigCurve {
    std::vector<float> times;
    std::vector<T> values;
    std::vector<RigEase> eases;  ///< easing from each key to the next

    [[nodiscard]] bool empty() const { return times.empty(); }
    /// Value at time t; false (and out untouched) before the first key. Holds the last key after it.
    bool sample(float t, T& out) const;
};

struct RigBoneTimeline {
    int bone = 0;
    RigCurve<glm::vec2> translate;  ///< added to the setup position
    RigCurve<float> rotate;         ///< added to the setup rotation (degrees)
    RigCurve<glm::vec2> scale;      ///< multiplies the setup scale
};

struct RigSlotTimeline {
    int slot = 0;
    RigCurve<glm::vec4> color;        ///< replaces the setup colour
    std::vector<float> attachmentTimes;
    std::vector<int> attachmentValues;  ///< index into the slot's attachments, -1 for none; steps
};

struct RigAnimation {
    std::string name;
    float length = 0.0f;  ///< seconds: given in the file, or the time of the last key
    std::vector<RigBoneTimeline> bones;
    std::vector<RigSlotTimeline> slots;
};

/// A loaded rig. Bones are ordered so that every parent comes before its children.
class RigData {
public:
    std::string name;
    std::vector<RigBone> bones;
    std::vector<RigSlot> slots;  ///< in draw order, back to front
    std::vector<RigAnimation> animations;

    /// Index of a bone by name, or -1.
    [[nodiscard]] int findBone(std::string_view boneName) const;
    /// Index of a slot by name, or -1.
    [[nodiscard]] int findSlot(std::string_view slotName) const;
    /// An animation by name, or nullptr.
    [[nodiscard]] const RigAnimation* findAnimation(std::string_view animationName) const;
    /// Length of an animation in seconds; 0 when there is no such animation.
    [[nodiscard]] float animationLength(std::string_view animationName) const;
};

/// A rig, or every problem found in its file.
struct RigLoadResult {
    std::shared_ptr<const RigData> rig;  ///< null when the data had errors
    std::vector<std::string> errors;     ///< one line each: file, animation, bone or slot, what is wrong
    [[nodiscard]] bool ok() const { return rig != nullptr; }
};

/// Parses rig JSON; `source` names it in the errors. Logs each error; never throws.
[[nodiscard]] RigLoadResult parseRig(std::string_view jsonText, std::string_view source);
/// Reads and parses a rig file; the rig's name defaults to the file's stem.
[[nodiscard]] RigLoadResult loadRigFile(const std::filesystem::path& path);

}  // namespace engine
