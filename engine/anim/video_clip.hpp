#pragma once
// A "video" made of data (data/video/<name>.json): a background and layers (atlas sprites, rigs
// playing their animations, and text) moved by keyframes of position, scale, rotation and alpha.
// The intro plays one through VideoPlayer; the format is in docs/video.md.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.hpp"

namespace engine {

/// How a keyframe is reached from the one before it.
enum class VideoEase { Linear, In, Out, InOut, OutBack, OutBounce };

/// Eases u (0..1) along the curve.
[[nodiscard]] float videoEase(VideoEase ease, float u);

struct VideoKey {
    float t = 0;
    Vec2 position{0, 0};
    Vec2 scale{1, 1};
    float rotation = 0;  ///< degrees, counter-clockwise
    float alpha = 1;
    VideoEase ease = VideoEase::Linear;  ///< of the stretch that ends at this key
};

/// Where a layer is at one moment.
struct VideoPlacement {
    Vec2 position{0, 0};
    Vec2 scale{1, 1};
    float rotation = 0;
    float alpha = 1;
};

struct VideoRigCue {
    float t = 0;  ///< video time at which the animation starts (from its own start)
    std::string animation;
    bool loop = true;
};

struct VideoLayer {
    enum class Kind { Sprite, Rig, Text } kind = Kind::Sprite;
    std::string sprite;  ///< atlas name (Sprite)
    std::string rig;     ///< rig name in data/rigs (Rig)
    std::vector<VideoRigCue> animations;
    std::string text;  ///< UTF-8 (Text)
    int fontSize = 96;   ///< pixels; 100 pixels make one world unit
    int outlineWidth = 0;
    Color color = Color::white();  ///< tint of sprites and rigs, colour of text
    Color outline{0.231f, 0.165f, 0.290f, 1.f};
    std::vector<VideoKey> keys;  ///< sorted by time; at least one

    /// The placement at video time t (held before the first key and after the last).
    [[nodiscard]] VideoPlacement at(float t) const;
    /// The rig cue playing at video time t, or nullptr before the first.
    [[nodiscard]] const VideoRigCue* cueAt(float t) const;
};

struct VideoClip {
    std::string name;
    Vec2 size{19.2f, 10.8f};  ///< world units of the picture, centred on the player's object
    Color background = Color::clear();
    float length = 0;  ///< seconds: given, or the time of the last key or cue
    std::vector<VideoLayer> layers;  ///< drawn in order, back to front
};

struct VideoLoadResult {
    std::shared_ptr<const VideoClip> clip;  ///< null when the data had errors
    std::vector<std::string> errors;        ///< each names the source, the layer and the problem
};

/// Parses a clip from JSON text; `source` names it in errors. Never throws.
[[nodiscard]] VideoLoadResult parseVideoClip(std::string_view jsonText, std::string_view source);
/// Loads data/video/<name>.json once per process (later calls share the result, failures too);
/// a name with path separators or "..", a missing file and bad data give a null clip, logged
/// once with every problem found.
[[nodiscard]] std::shared_ptr<const VideoClip> loadVideoClip(const std::string& name);

}  // namespace engine
