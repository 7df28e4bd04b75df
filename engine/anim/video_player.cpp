/*
 * Plays a VideoClip on an object by moving one clock and drawing the picture that belongs to it.
 * setClipData installs the clip and builds a run-time state for each layer, update advances the
 * clock and reports the end, and draw works out placements and rig poses afresh from the clock.
 * Skipped frames or a jump in time therefore need no catching up. Text textures are the exception:
 * they are made at the first draw that needs them and kept until the layers are rebuilt.
 */
#include "engine/anim/video_player.hpp"

#include <cmath>
#include <filesystem>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/rig_data.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/font_rasterizer.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/render_service.hpp"

namespace engine {
namespace {

// Rigs are shared by name between players, while each layer has its own pose. A failed load is
// kept as null, so its error is logged once per name.
std::shared_ptr<const RigData> rigNamed(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const RigData>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<const RigData> rig;
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos) {
        RigLoadResult r = loadRigFile(std::filesystem::path(WOBBLE_DATA_DIR) / "rigs" / (name + ".json"));
        rig = r.rig;
    }
    if (!rig) log::error("video: rig \"", name, "\" could not be loaded");
    cache[name] = rig;
    return rig;
}

FontRasterizer& titleFonts() {
    static FontRasterizer fonts;
    return fonts;
}

// Columns 0 and 1 take the two axes and column 3 the origin; the z column stays as in the
// identity.
Mat4 toMat4(const Affine2& a) {
    Mat4 m(1.f);
    m[0] = Vec4(a.x, 0, 0);
    m[1] = Vec4(a.y, 0, 0);
    m[3] = Vec4(a.origin, 0, 1);
    return m;
}

// A point is scaled first, then turned, then moved. With scale 2, rotation 90 and position (1, 0),
// the point (1, 0) goes to (2, 0), (0, 2) and finally (1, 2).
Mat4 placementMatrix(const VideoPlacement& p) {
    Mat4 m = glm::translate(Mat4(1.f), Vec3(p.position, 0.f));
    m = glm::rotate(m, glm::radians(p.rotation), Vec3(0, 0, 1));
    return glm::scale(m, Vec3(p.scale, 1.f));
}

}  // namespace

// The copy shares the clip data but not the playback: setClipData leaves it stopped at time 0,
// with poses and text textures of its own.
VideoPlayer::VideoPlayer(const VideoPlayer& o)
    : Drawable(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), playbackSpeed(o.playbackSpeed) {
    if (o.data_) setClipData(o.data_);
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::awake() {
    if (playOnAwake) play();
}

// Does nothing once there is data, so a later change of `clip` is not picked up here. If loading
// fails, data_ stays null and play leaves the player stopped.
void VideoPlayer::prepare() {
    if (data_) return;
    std::shared_ptr<const VideoClip> loaded = loadVideoClip(clip);
    if (loaded) setClipData(std::move(loaded));
}

// Rewinds and stops, so play must come after it. Null is accepted and leaves nothing to draw.
void VideoPlayer::setClipData(std::shared_ptr<const VideoClip> data) {
    data_ = std::move(data);
    time_ = 0;
    playing_ = false;
    buildLayers();
}

// Keeps layers_ the same length and order as the clip's layers, because draw uses one index for
// both. Clearing first drops the old text textures, which belong to the previous clip's words.
void VideoPlayer::buildLayers() {
    layers_.clear();
    if (!data_) return;
    layers_.resize(data_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const VideoLayer& l = data_->layers[i];
        if (l.kind != VideoLayer::Kind::Rig) continue;
        layers_[i].rig = rigNamed(l.rig);
        // A rig that didn't load leaves the pose empty, and drawRig skips such a layer.
        if (layers_[i].rig) layers_[i].pose.emplace(layers_[i].rig);
    }
}

// Goes on from the current time, as after a pause; starting over needs stop first.
void VideoPlayer::play() {
    prepare();
    if (!data_) return;
    playing_ = true;
}

void VideoPlayer::pause() { playing_ = false; }

void VideoPlayer::stop() {
    playing_ = false;
    time_ = 0;
}

void VideoPlayer::update() {
    if (!playing_ || !data_) return;
    // A negative speed counts as 0, so the clock never runs backwards.
    time_ += world().time().deltaTime() * std::max(playbackSpeed, 0.f);
    const float len = data_->length;
    if (time_ < len) return;
    if (loop && len > 0) {
        // Keeps the part beyond the end so that loops don't drift: 5.2 in a clip of 5 seconds goes
        // on at 0.2. A step across several loops still reports the end once.
        time_ = std::fmod(time_, len);
    } else {
        time_ = len;
        playing_ = false;  // the last picture stays up
    }
    // Comes last, when time and playing state are settled, so a listener may call stop or play
    // without having it overwritten here.
    endReached.invoke(*this);
}

// All four corners are transformed because the object may be rotated. The box comes from the
// clip's size, not from its layers; without a clip it shrinks to the object's position.
Bounds VideoPlayer::bounds() const {
    const Vec2 half = (data_ ? data_->size : Vec2(0, 0)) * 0.5f;
    const Mat4& m = transform().localToWorld();
    Bounds b{Vec3(m * Vec4(-half.x, -half.y, 0, 1)), {0, 0, 0}};
    b.encapsulate(Vec3(m * Vec4(half.x, -half.y, 0, 1)));
    b.encapsulate(Vec3(m * Vec4(half.x, half.y, 0, 1)));
    b.encapsulate(Vec3(m * Vec4(-half.x, half.y, 0, 1)));
    return b;
}

void VideoPlayer::draw(RenderContext& context) {
    if (!data_) return;
    const Mat4& model = transform().localToWorld();
    if (data_->background.a > 0.f) {
        const Vec2 h = data_->size * 0.5f;
        auto at = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0, 1)); };
        context.drawQuad(nullptr, {at(-h.x, -h.y), at(h.x, -h.y), at(h.x, h.y), at(-h.x, h.y)},
                         {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)}, data_->background);
    }
    for (std::size_t i = 0; i < data_->layers.size(); ++i) {
        const VideoLayer& layer = data_->layers[i];
        const VideoPlacement p = layer.at(time_);
        if (p.alpha <= 0.f) continue;
        const Mat4 m = model * placementMatrix(p);
        Color tint = layer.color;
        // An overshooting curve can push alpha past 1, for example to 1.088 halfway through an
        // OutBack fade from 0 to 1, so it is capped before it scales the tint.
        tint.a *= std::min(p.alpha, 1.f);
        switch (layer.kind) {
            case VideoLayer::Kind::Sprite:
                context.drawSprite(context.textures().sprite(layer.sprite), m, tint);
                break;
            case VideoLayer::Kind::Rig: drawRig(context, layer, layers_[i], m, tint); break;
            case VideoLayer::Kind::Text: drawText(context, layer, layers_[i], m, tint); break;
        }
    }
}

// The pose follows the time since the cue began: with a cue at 2 and the clock at 3.5, the
// animation is shown at 1.5 seconds. Before the first cue the rig stands in its setup pose.
void VideoPlayer::drawRig(RenderContext& context, const VideoLayer& layer, LayerState& state, const Mat4& m,
                          Color tint) {
    if (!state.pose) return;
    const VideoRigCue* cue = layer.cueAt(time_);
    if (cue) {
        state.pose->apply(cue->animation, time_ - cue->t, cue->loop);
    } else {
        state.pose->setToSetupPose();
    }
    const RigData& rig = *state.rig;
    for (int s = 0; s < static_cast<int>(rig.slots.size()); ++s) {
        const RigSlotState& slot = state.pose->slot(s);
        const std::string_view sprite = state.pose->slotSprite(s);
        if (sprite.empty()) continue;
        const Color c = tint * Color{slot.color.r, slot.color.g, slot.color.b, slot.color.a};
        if (c.a <= 0.f) continue;
        context.drawSprite(context.textures().sprite(sprite), m * toMat4(state.pose->slotTransform(s)), c);
    }
}

void VideoPlayer::drawText(RenderContext& context, const VideoLayer& layer, LayerState& state, const Mat4& m,
                           Color tint) {
    if (!state.textTried) {
        // Set before the attempt, so text that can't be drawn is warned about once and not
        // rasterised again at each draw.
        state.textTried = true;
        TextStyle style;
        style.pixelSize = layer.fontSize;
        style.align = TextAlign::Center;
        // Rasterised once in white, tinted when drawn: the outline and the fill share it.
        auto bitmap = titleFonts().render(layer.text, style);
        if (!bitmap || bitmap->width == 0 || bitmap->height == 0) {
            log::warning("video: the text \"", layer.text, "\" could not be drawn");
        } else {
            state.textTexture = context.textures().createTexture(bitmap->width, bitmap->height, bitmap->rgba.data());
            state.textFrame.name = "(video text)";
            // The frame holds a plain pointer to the texture that state.textTexture owns, so the
            // two must be replaced together.
            state.textFrame.texture = state.textTexture.get();
            // At 100 pixels to a unit, a bitmap 250 pixels wide becomes 2.5 units wide.
            state.textFrame.size = {static_cast<float>(bitmap->width) / 100.f, static_cast<float>(bitmap->height) / 100.f};
        }
    }
    if (!state.textTexture) return;
    if (layer.outlineWidth > 0) {
        Color edge = layer.outline;
        // The outline takes the tint's alpha so that it fades along with the text.
        edge.a *= tint.a;
        const float w = static_cast<float>(layer.outlineWidth) / 100.f;
        // The outline is 16 copies of the text set around a circle in steps of 22.5 degrees, drawn
        // before the fill so that it lies on top. A width of 6 pixels moves each copy by 0.06
        // units, measured in the layer's own space, so the outline turns and scales with it.
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 8.f;
            const Mat4 shifted = m * glm::translate(Mat4(1.f), Vec3(std::cos(a) * w, std::sin(a) * w, 0.f));
            context.drawSprite(state.textFrame, shifted, edge);
        }
    }
    context.drawSprite(state.textFrame, m, tint);
}

// The four fields are the same settings the copy constructor carries over, so a new setting
// belongs in both places.
void registerVideoPlayer(TypeRegistry& registry) {
    using V = VideoPlayer;
    registry.add<V>("VideoPlayer")
        .base<Drawable>()
        .field("clip", &V::clip)
        .field("loop", &V::loop)
        .field("playOnAwake", &V::playOnAwake)
        .field("playbackSpeed", &V::playbackSpeed)
        // Run-time state, readable by queries; loading them from data changes nothing.
        .property<bool>("isPrepared", [](const V& v) { return v.isPrepared(); }, {})
        .property<bool>("isPlaying", [](const V& v) { return v.isPlaying(); }, {})
        .property<float>("time", [](const V& v) { return v.time(); }, {})
        .property<float>("length", [](const V& v) { return v.length(); }, {})
        .op("prepare", &V::prepare)
        .op("play", &V::play)
        .op("pause", &V::pause)
        .op("stop", &V::stop)
        .op("isPrepared", &V::isPrepared)
        .op("isPlaying", &V::isPlaying)
        .op("length", &V::length);
}

}  // namespace engine
