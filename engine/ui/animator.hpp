#pragma once
// A small animator of named clips: keyframes of scale, position, rotation and alpha, played on
// the object relative to its rest pose (taken when the animator first becomes active):
//   scale    multiplies the rest scale (a number scales uniformly, or [x, y, z]),
//   position is added to the rest position (anchoredPosition on UI elements),
//   rotation is added to the rest Euler angles (a number turns about z, or [x, y, z]),
//   alpha    sets the object's CanvasGroup alpha (added when missing) on UI elements, or the
//            SpriteRenderer's colour alpha in the world, times its rest alpha.
// Values between keys are interpolated linearly ("curve": "smooth" eases each segment).
//
// The default clip plays each time the animator becomes active. Triggers name the clip they
// play ("trigger" closes a panel, "enter" plays touch feedback). A trigger does nothing while
// its clip is the current state; a clip that should play again on the next trigger names a
// "next" clip to go to when it ends (touch feedback ends in an idle clip; a closed panel
// stays closed). Unknown triggers are ignored (logged at debug level).
//
// Clips come from scene data ("clips", "triggers", "defaultClip") and/or a data file
// ("clipFile": "anim/panel" reads data/anim/panel.json with the same three keys); scene
// entries win over the file's of the same name. Clip format:
//   {"name": "open", "duration": 0.3, "loop": false, "next": "", "curve": "linear",
//    "scale": [[0, 0.6], [0.2, 1.08], [0.3, 1]], "alpha": [[0, 0], [0.15, 1]],
//    "position": [[0, [0, -80]], [0.3, [0, 0]]], "rotation": [[0, 0], [0.1, 8], [0.2, 0]]}
// A clip's duration defaults to its last key's time.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.hpp"

namespace engine {

struct AnimKey {
    float time = 0;
    Vec3 value{0, 0, 0};
};

struct AnimClip {
    std::string name;
    float duration = 0;
    bool loop = false;
    std::string next;
    bool smooth = false;
    std::vector<AnimKey> scale, position, rotation, alpha;

    /// Seconds the clip lasts (its duration, or the last key's time).
    [[nodiscard]] float length() const;
    /// Reads one clip; throws FieldError naming what is wrong.
    static AnimClip fromJson(const Json& j);
    [[nodiscard]] Json toJson() const;
};

/// Clips, triggers and a default clip, as scene data or a data file give them.
struct AnimClipSet {
    std::vector<AnimClip> clips;
    std::vector<std::pair<std::string, std::string>> triggers;  // trigger -> clip
    std::string defaultClip;

    /// Reads {"clips": [...], "triggers": {...}, "defaultClip": "..."}; throws FieldError.
    static AnimClipSet fromJson(const Json& j);
};

class Animator : public Component {
public:
    /// The clip played when the animator becomes active ("" = the file's default, if any).
    std::string defaultClip;
    /// Run on real time (menus that work while the game is paused).
    bool unscaledTime = false;

    Animator() = default;
    Animator(const Animator&) = default;

    void awake() override;
    void onEnable() override;
    void lateUpdate() override;

    /// Plays the clip the trigger names, unless it is already the current state.
    void setTrigger(const std::string& trigger);
    /// Plays a clip from its start (also when it is the current state). Unknown names log.
    void play(const std::string& clip);

    /// The clip playing or last played ("" before any).
    [[nodiscard]] const std::string& currentState() const { return state_; }
    /// How far the current clip is, 0..1 (1 once a clip without loop has ended).
    [[nodiscard]] float normalizedTime() const;
    /// Whether a clip is running (false once a clip without loop has ended).
    [[nodiscard]] bool isPlaying() const { return playing_; }
    /// The clip of that name (scene data first, then the file), or nullptr.
    [[nodiscard]] const AnimClip* clip(const std::string& name) const;
    /// The clip a trigger plays, or "" when the trigger is unknown.
    [[nodiscard]] std::string triggerClip(const std::string& trigger) const;

    /// Adds or replaces a clip (code-made animators).
    void addClip(AnimClip clip);
    /// Makes a trigger play a clip.
    void setTriggerClip(std::string trigger, std::string clip);

    /// Scene data: the clips, triggers and data file (each setter throws FieldError on bad data).
    void setClipsJson(const Json& j);
    [[nodiscard]] Json clipsJson() const;
    void setTriggersJson(const Json& j);
    [[nodiscard]] Json triggersJson() const;
    void setClipFile(const std::string& path);
    [[nodiscard]] const std::string& clipFile() const { return clipFile_; }

private:
    void takeRestPose();
    void apply(const AnimClip& c, float t);
    [[nodiscard]] std::string effectiveDefault() const;

    std::vector<AnimClip> clips_;
    std::vector<std::pair<std::string, std::string>> triggers_;
    std::string clipFile_;
    std::shared_ptr<const AnimClipSet> file_;

    bool restTaken_ = false;
    Vec3 restPosition_{0, 0, 0};
    Vec2 restAnchored_{0, 0};
    bool restIsUi_ = false;
    Vec3 restScale_{1, 1, 1};
    Vec3 restEuler_{0, 0, 0};
    float restAlpha_ = 1.f;

    std::string state_;
    float time_ = 0;
    bool playing_ = false;
};

void registerAnimator(TypeRegistry& registry);

}  // namespace engine
