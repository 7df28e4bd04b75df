/*
 * Plays keyframed clips on an object's local scale, position, rotation and alpha, as changes to a
 * rest pose. Clips and triggers are parsed from JSON, where bad input throws FieldError, and are
 * looked up by name, first in the component's own lists and then in a shared file set. play() sets
 * the state and shows the clip's first frame; lateUpdate() then moves the time on, applies the
 * clip and follows its `next`. The rest pose must be taken before the first apply(), or the
 * animated values would themselves become the base.
 */
#include "engine/ui/animator.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/assets.hpp"
#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {
namespace {

// Keys are [time, value]; a number is uniform for scale, about z for rotation, and the value of
// alpha; vectors ([x, y] or [x, y, z]) are for scale, position and rotation.
std::vector<AnimKey> readTrack(const Json& j, const std::string& track) {
    // An empty list passes and gives an empty track, which apply() skips.
    if (!j.is_array()) throw FieldError(track + ": expected a list of [time, value] keys");
    std::vector<AnimKey> keys;
    for (const Json& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number())
            throw FieldError(track + ": a key is [time, value], got " + k.dump());
        AnimKey key;
        key.time = k[0].get<float>();
        const Json& v = k[1];
        if (v.is_number() && track != "position") {
            const float f = v.get<float>();
            key.value = track == "scale" ? Vec3(f, f, f) : track == "rotation" ? Vec3(0, 0, f) : Vec3(f, 0, 0);
        } else if (v.is_array() && (v.size() == 2 || v.size() == 3) && track != "alpha") {
            // An [x, y] key leaves z alone, so scale starts from 1 to keep the depth: [2, 3]
            // becomes (2, 3, 1). For position and rotation a missing z stays as AnimKey sets it.
            if (track == "scale") key.value = Vec3(1, 1, 1);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) throw FieldError(track + ": expected numbers, got " + v.dump());
                key.value[static_cast<int>(i)] = v[i].get<float>();
            }
        } else {
            throw FieldError(track + ": bad key value " + v.dump());
        }
        // Equal times are allowed and make a jump: with keys 5 and 9 both at time 1 inside a
        // track, sample() comes up towards 5 and gives 9 from time 1 on.
        if (!keys.empty() && key.time < keys.back().time) throw FieldError(track + ": keys must be in time order");
        keys.push_back(key);
    }
    return keys;
}

// Vectors are written with all three numbers, even if the key was read from a single one: a scale
// of 2 comes out as [2, 2, 2], which reads back the same.
Json writeTrack(const std::vector<AnimKey>& keys, bool scalar) {
    Json a = Json::array();
    for (const AnimKey& k : keys) {
        if (scalar) {
            a.push_back(Json::array({k.time, k.value.x}));
        } else {
            a.push_back(Json::array({k.time, Json::array({k.value.x, k.value.y, k.value.z})}));
        }
    }
    return a;
}

// Needs at least one key, in time order; times outside the track hold the first or last value.
// Between keys 0 at time 0 and 10 at time 2, t = 0.5 gives u = 0.25 and so 2.5, or about 1.56 when
// smooth.
Vec3 sample(const std::vector<AnimKey>& keys, float t, bool smooth) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two returns above leave t between the ends, so this
    // key and the one before it both exist.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey& k) { return v < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    const float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.f;
    if (smooth) u = u * u * (3.f - 2.f * u);
    return glm::mix(a.value, b.value, u);
}

// Data files are read once per run; every animator naming the same file shares its clips.
std::shared_ptr<const AnimClipSet> loadClipFile(const std::string& path) {
    static std::map<std::string, std::shared_ptr<const AnimClipSet>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    if (!Assets::isSafePath(path)) throw FieldError("\"" + path + "\" is not a data path");
    Assets assets;
    const auto text = assets.readText(path);
    if (!text) throw FieldError("no animation file \"" + path + "\"");
    // Parsing without exceptions yields a discarded value on bad JSON, which the next line turns
    // into a FieldError that names the file.
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded()) throw FieldError("\"" + path + "\" is not valid JSON");
    try {
        auto set = std::make_shared<const AnimClipSet>(AnimClipSet::fromJson(doc));
        // Stored only once the whole set has parsed, so a file that failed is read again on the
        // next request.
        cache[path] = set;
        return set;
    } catch (const FieldError& e) {
        throw FieldError(path + ": " + e.what());
    }
}

}  // namespace

// A positive duration wins even over later keys; otherwise the latest last key counts, which
// relies on tracks being in time order. A clip with neither has length 0 and acts as a single
// pose.
float AnimClip::length() const {
    if (duration > 0) return duration;
    float t = 0;
    for (const auto* track : {&scale, &position, &rotation, &alpha})
        if (!track->empty()) t = std::max(t, track->back().time);
    return t;
}

AnimClip AnimClip::fromJson(const Json& j) {
    if (!j.is_object()) throw FieldError("a clip is an object, got " + j.dump());
    AnimClip c;
    static const char* known[] = {"name", "duration", "loop", "next", "curve", "scale", "position", "rotation", "alpha"};
    for (const auto& [k, v] : j.items()) {
        // Unknown fields are refused, so a misspelt key is reported instead of being silently
        // ignored.
        if (std::none_of(std::begin(known), std::end(known), [&key = k](const char* n) { return key == n; }))
            throw FieldError("unknown clip field \"" + k + "\"");
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        throw FieldError("a clip needs a \"name\"");
    c.name = j["name"].get<std::string>();
    // The name is read before the other fields so that their errors can say which clip they belong
    // to.
    const std::string where = "clip \"" + c.name + "\": ";
    try {
        if (j.contains("duration")) {
            if (!j["duration"].is_number() || j["duration"].get<float>() < 0) throw FieldError("bad duration");
            c.duration = j["duration"].get<float>();
        }
        if (j.contains("loop")) {
            if (!j["loop"].is_boolean()) throw FieldError("loop is true or false");
            c.loop = j["loop"].get<bool>();
        }
        if (j.contains("next")) {
            if (!j["next"].is_string()) throw FieldError("next is a clip name");
            c.next = j["next"].get<std::string>();
        }
        if (j.contains("curve")) {
            const std::string curve = j["curve"].is_string() ? j["curve"].get<std::string>() : "";
            if (curve != "linear" && curve != "smooth") throw FieldError("curve is \"linear\" or \"smooth\"");
            c.smooth = curve == "smooth";
        }
        if (j.contains("scale")) c.scale = readTrack(j["scale"], "scale");
        if (j.contains("position")) c.position = readTrack(j["position"], "position");
        if (j.contains("rotation")) c.rotation = readTrack(j["rotation"], "rotation");
        if (j.contains("alpha")) c.alpha = readTrack(j["alpha"], "alpha");
    } catch (const FieldError& e) {
        throw FieldError(where + e.what());
    }
    // lateUpdate() wraps the time with fmod by the length, and fmod by 0 gives NaN.
    if (c.loop && c.length() <= 0) throw FieldError(where + "a looping clip needs a length");
    return c;
}

// Leaves out fields that are zero, false or empty. A clip without a duration stays without one, so
// its length keeps following its keys.
Json AnimClip::toJson() const {
    Json j{{"name", name}};
    if (duration > 0) j["duration"] = duration;
    if (loop) j["loop"] = true;
    if (!next.empty()) j["next"] = next;
    if (smooth) j["curve"] = "smooth";
    if (!scale.empty()) j["scale"] = writeTrack(scale, false);
    if (!position.empty()) j["position"] = writeTrack(position, false);
    if (!rotation.empty()) j["rotation"] = writeTrack(rotation, false);
    if (!alpha.empty()) j["alpha"] = writeTrack(alpha, true);
    return j;
}

// All three fields may be absent. Whether triggers, `next` and defaultClip name existing clips is
// not checked here; a missing clip shows up as a warning from awake() or play().
AnimClipSet AnimClipSet::fromJson(const Json& j) {
    if (!j.is_object()) throw FieldError("expected an object with clips, triggers, defaultClip");
    AnimClipSet set;
    for (const auto& [k, v] : j.items())
        if (k != "clips" && k != "triggers" && k != "defaultClip") throw FieldError("unknown field \"" + k + "\"");
    if (j.contains("clips")) {
        if (!j["clips"].is_array()) throw FieldError("clips: expected a list");
        for (const Json& c : j["clips"]) set.clips.push_back(AnimClip::fromJson(c));
    }
    if (j.contains("triggers")) {
        if (!j["triggers"].is_object()) throw FieldError("triggers: expected {\"trigger\": \"clip\"}");
        for (const auto& [k, v] : j["triggers"].items()) {
            if (!v.is_string()) throw FieldError("triggers: \"" + k + "\" names a clip");
            set.triggers.emplace_back(k, v.get<std::string>());
        }
    }
    if (j.contains("defaultClip")) {
        if (!j["defaultClip"].is_string()) throw FieldError("defaultClip is a clip name");
        set.defaultClip = j["defaultClip"].get<std::string>();
    }
    return set;
}

// ------------------------------------------------------------------ Animator

const AnimClip* Animator::clip(const std::string& name) const {
    for (const AnimClip& c : clips_)
        if (c.name == name) return &c;
    if (file_)
        for (const AnimClip& c : file_->clips)
            if (c.name == name) return &c;
    return nullptr;
}

// An own trigger hides the file's even when it maps to an empty name, which setTrigger() then
// treats as no trigger.
std::string Animator::triggerClip(const std::string& trigger) const {
    for (const auto& [t, c] : triggers_)
        if (t == trigger) return c;
    if (file_)
        for (const auto& [t, c] : file_->triggers)
            if (t == trigger) return c;
    return {};
}

std::string Animator::effectiveDefault() const {
    if (!defaultClip.empty()) return defaultClip;
    return file_ ? file_->defaultClip : std::string();
}

// Replacing happens in place. The running clip is known by name only, so a replaced one carries on
// from the same time with its new keys.
void Animator::addClip(AnimClip c) {
    for (AnimClip& existing : clips_)
        if (existing.name == c.name) {
            existing = std::move(c);
            return;
        }
    clips_.push_back(std::move(c));
}

void Animator::setTriggerClip(std::string trigger, std::string c) {
    for (auto& [t, existing] : triggers_)
        if (t == trigger) {
            existing = std::move(c);
            return;
        }
    triggers_.emplace_back(std::move(trigger), std::move(c));
}

// Everything is parsed into a local list first, so an error in any clip leaves the old clips in
// place.
void Animator::setClipsJson(const Json& j) {
    if (!j.is_array()) throw FieldError("expected a list of clips");
    std::vector<AnimClip> read;
    for (const Json& c : j) read.push_back(AnimClip::fromJson(c));
    clips_ = std::move(read);
}

// Covers the component's own clips only; those of the clip file are not copied into its data.
Json Animator::clipsJson() const {
    Json a = Json::array();
    for (const AnimClip& c : clips_) a.push_back(c.toJson());
    return a;
}

void Animator::setTriggersJson(const Json& j) {
    if (!j.is_object()) throw FieldError("expected {\"trigger\": \"clip\"}");
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) throw FieldError("\"" + k + "\" names a clip");
        read.emplace_back(k, v.get<std::string>());
    }
    triggers_ = std::move(read);
}

Json Animator::triggersJson() const {
    Json o = Json::object();
    for (const auto& [t, c] : triggers_) o[t] = c;
    return o;
}

void Animator::setClipFile(const std::string& path) {
    // A failed load throws before either member changes, so the old file and its path stay paired.
    file_ = path.empty() ? nullptr : loadClipFile(path);
    clipFile_ = path;
}

// Runs once per animator. Taking the pose again during a clip would add the animated offset to the
// base; in return, later moves of the object do not shift the base.
void Animator::takeRestPose() {
    if (restTaken_) return;
    restTaken_ = true;
    Transform& t = transform();
    restPosition_ = t.localPosition();
    restScale_ = t.localScale();
    restEuler_ = t.localEulerAngles();
    if (RectTransform* rt = RectTransform::of(gameObject())) {
        restIsUi_ = true;
        rt->refreshLayout();
        restAnchored_ = rt->anchoredPosition();
        const CanvasGroup* g = gameObject().getComponent<CanvasGroup>();
        // No CanvasGroup counts as fully opaque; apply() adds one when an alpha track first needs
        // it.
        restAlpha_ = g ? g->alpha : 1.f;
    } else if (const SpriteRenderer* s = gameObject().getComponent<SpriteRenderer>()) {
        restAlpha_ = s->color.a;
    }
}

void Animator::awake() {
    const std::string d = effectiveDefault();
    if (!d.empty() && !clip(d)) log::warning("animator on ", gameObject().path(), ": no default clip \"", d, "\"");
}

void Animator::onEnable() {
    takeRestPose();
    const std::string d = effectiveDefault();
    // A missing default is skipped quietly, as awake() has already warned about it. When present,
    // it starts from time 0 on every call.
    if (!d.empty() && clip(d)) play(d);
}

// An unknown name returns before any state changes, so the current clip goes on. Naming the
// running clip starts it over.
void Animator::play(const std::string& name) {
    const AnimClip* c = clip(name);
    if (!c) {
        log::warning("animator on ", gameObject().path(), ": no clip \"", name, "\"");
        return;
    }
    takeRestPose();
    state_ = name;
    time_ = 0;
    playing_ = true;
    // Shows the first frame at once instead of waiting for the next lateUpdate().
    apply(*c, 0);
    // A clip without length is finished as soon as its pose is applied. The comparison with `name`
    // keeps a pose that names itself as `next` from recursing without end.
    if (c->length() <= 0) {
        playing_ = false;
        if (!c->next.empty() && c->next != name) play(c->next);
    }
}

void Animator::setTrigger(const std::string& trigger) {
    const std::string target = triggerClip(trigger);
    if (target.empty()) {
        log::debug("animator on ", gameObject().path(), ": no trigger \"", trigger, "\"");
        return;
    }
    // state_ keeps its name after a clip has ended, so the trigger of a finished clip does nothing
    // either; play() does restart it.
    if (target == state_) return;
    play(target);
}

float Animator::normalizedTime() const {
    const AnimClip* c = state_.empty() ? nullptr : clip(state_);
    if (!c) return 0;
    const float len = c->length();
    if (len <= 0) return 1;
    // 1.5 seconds into a 2 second clip gives 0.75. The clamp matters when the running clip is
    // replaced by a shorter one, which leaves time_ beyond the new length.
    return std::clamp(time_ / len, 0.f, 1.f);
}

void Animator::lateUpdate() {
    if (!playing_) return;
    const AnimClip* c = clip(state_);
    // The clip can disappear while playing, when the clip list or the file is replaced.
    if (!c) {
        playing_ = false;
        return;
    }
    const Time& clock = world().time();
    time_ += unscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime();
    const float len = c->length();
    if (c->loop) {
        // Keeps the remainder so that the loop holds its pace: with length 2, a time of 2.2 goes
        // on at 0.2. A looping clip does not get as far as `next`.
        time_ = std::fmod(time_, len);
        apply(*c, time_);
        return;
    }
    if (time_ < len) {
        apply(*c, time_);
        return;
    }
    // Clamped so that the final pose is shown exactly. What ran past the end is dropped, and the
    // next clip starts at 0.
    time_ = len;
    apply(*c, len);
    // Cleared before play(), which sets it again on success; if the next clip is missing, the
    // animator stays stopped.
    playing_ = false;
    if (!c->next.empty()) play(c->next);
}

// Each value is built from the rest pose, not from the current one, so calls do not add up: a rest
// scale of 2 with a key of 1.5 gives 3 at every call. A property without a track is left as the
// previous clip set it.
void Animator::apply(const AnimClip& c, float t) {
    Transform& tr = transform();
    if (!c.scale.empty()) tr.setLocalScale(restScale_ * sample(c.scale, t, c.smooth));
    if (!c.rotation.empty()) tr.setLocalEulerAngles(restEuler_ + sample(c.rotation, t, c.smooth));
    if (!c.position.empty()) {
        const Vec3 offset = sample(c.position, t, c.smooth);
        // Looked up again on each call; if the RectTransform is gone, the local position is used
        // instead.
        RectTransform* rt = restIsUi_ ? RectTransform::of(gameObject()) : nullptr;
        if (rt) {
            rt->setAnchoredPosition(restAnchored_ + Vec2(offset));
            // Read after the anchored position is set, so that writing z back carries over x and y
            // as they now stand.
            Vec3 lp = tr.localPosition();
            lp.z = restPosition_.z + offset.z;
            tr.setLocalPosition(lp);
        } else {
            tr.setLocalPosition(restPosition_ + offset);
        }
    }
    if (!c.alpha.empty()) {
        // Scales the rest alpha: an object at 0.5 with a key of 0.5 shows at 0.25.
        const float a = restAlpha_ * sample(c.alpha, t, c.smooth).x;
        if (restIsUi_) {
            CanvasGroup* g = gameObject().getComponent<CanvasGroup>();
            if (!g) g = gameObject().addComponent<CanvasGroup>();
            g->alpha = a;
        } else if (SpriteRenderer* s = gameObject().getComponent<SpriteRenderer>()) {
            s->color.a = a;
        }
    }
}

// The last three properties report run-time state and have {} where the others pass a setter.
// Setters that parse JSON or load a file can throw FieldError.
void registerAnimator(TypeRegistry& registry) {
    registry.add<Animator>("Animator")
        .field("defaultClip", &Animator::defaultClip)
        .field("unscaledTime", &Animator::unscaledTime)
        .property<std::string>(
            "clipFile", [](const Animator& a) { return a.clipFile(); },
            [](Animator& a, std::string v) { a.setClipFile(v); })
        .property<Json>(
            "clips", [](const Animator& a) { return a.clipsJson(); }, [](Animator& a, Json v) { a.setClipsJson(v); })
        .property<Json>(
            "triggers", [](const Animator& a) { return a.triggersJson(); },
            [](Animator& a, Json v) { a.setTriggersJson(v); })
        .property<std::string>("currentState", [](const Animator& a) { return a.currentState(); }, {})
        .property<float>("normalizedTime", [](const Animator& a) { return a.normalizedTime(); }, {})
        .property<bool>("isPlaying", [](const Animator& a) { return a.isPlaying(); }, {})
        .op("SetTrigger", &Animator::setTrigger)
        .op("Play", &Animator::play);
}

}  // namespace engine
