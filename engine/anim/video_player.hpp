#pragma once
// Plays a data-made video (VideoClip, data/video/<name>.json) on an object: prepare, play,
// pause, stop, its clock and length, and an event when the end is reached. The picture is
// drawn among the sprites, centred on the object, in world units.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/rig_pose.hpp"
#include "engine/anim/video_clip.hpp"
#include "engine/core/event_list.hpp"
#include "engine/render/drawable.hpp"
#include "engine/render/texture_cache.hpp"

namespace engine {

class TypeRegistry;

class VideoPlayer : public Drawable {
public:
    /// Name of the clip in data/video (without ".json").
    std::string clip;
    /// Start again from the beginning at the end (the end event fires at every loop).
    bool loop = false;
    /// Play as soon as the object is active (preparing first).
    bool playOnAwake = false;
    float playbackSpeed = 1.f;

    VideoPlayer() = default;
    /// A copy keeps the settings and the prepared clip, stopped at its start.
    VideoPlayer(const VideoPlayer& o);
    ~VideoPlayer() override;

    void awake() override;
    void update() override;

    /// Loads the clip (and its rigs); afterwards isPrepared() tells whether it can play.
    void prepare();
    /// Whether a clip is loaded and ready to play.
    [[nodiscard]] bool isPrepared() const { return data_ != nullptr; }
    /// Plays from where it stands (the start, or where pause left it); prepares first if needed.
    void play();
    /// Holds the picture where it is.
    void pause();
    /// Stops and goes back to the start.
    void stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    /// Seconds into the clip.
    [[nodiscard]] float time() const { return time_; }
    /// Length of the clip in seconds (0 before it is prepared).
    [[nodiscard]] float length() const { return data_ ? data_->length : 0.f; }
    /// Plays this clip instead of the one `clip` names (tests, code-made clips); it is prepared.
    void setClipData(std::shared_ptr<const VideoClip> data);
    [[nodiscard]] const VideoClip* clipData() const { return data_.get(); }

    /// Told when playback reaches the end of the clip (at every loop when looping).
    EventList<VideoPlayer&> endReached;

    [[nodiscard]] Bounds bounds() const override;
    void draw(RenderContext& context) override;

private:
    struct LayerState {
        std::shared_ptr<const RigData> rig;
        std::optional<RigPose> pose;
        std::shared_ptr<Texture> textTexture;
        SpriteFrame textFrame;
        bool textTried = false;
    };
    void buildLayers();
    void drawRig(RenderContext& context, const VideoLayer& layer, LayerState& state, const Mat4& m, Color tint);
    void drawText(RenderContext& context, const VideoLayer& layer, LayerState& state, const Mat4& m, Color tint);

    std::shared_ptr<const VideoClip> data_;
    std::vector<LayerState> layers_;
    float time_ = 0;
    bool playing_ = false;
};

/// Registers "VideoPlayer" with its fields and operations.
void registerVideoPlayer(TypeRegistry& registry);

}  // namespace engine
