/*
 * Turns the JSON text of a clip into a VideoClip and answers where a layer stands, or which rig
 * cue runs, at a given time. parseVideoClip walks the layers and passes each to readKeys, and rig
 * layers also to readCues, with Reader objects that all append to the error list of one result.
 * Reading goes on after a bad value so that one run reports as much as it can, and the clip is
 * handed out only if that list stayed empty. The sampling code can therefore count on keys and
 * cues in time order. loadVideoClip adds the file access and a cache by name.
 */
#include "engine/anim/video_clip.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads typed values out of a JSON object and puts its place in front of each error. The list is
// held by reference, so a nested reader for "layer 2: key 0" reports into its parent's list, which
// must outlive both.
struct Reader {
    std::string where;
    std::vector<std::string>& errors;

    void fail(const std::string& what) { errors.push_back(where + ": " + what); }

    // True means `out` was written. A missing key returns false without an error and leaves `out`
    // alone, so callers put the default there first; a wrong type also leaves it alone but adds an
    // error.
    bool number(const Json& j, const char* key, float& out) {
        if (!j.contains(key)) return false;
        if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) {
            fail(std::string(key) + ": expected a number");
            return false;
        }
        out = j[key].get<float>();
        return true;
    }
    // With numberMeansBoth a single number fills both parts, so "scale": 2 reads as {2, 2};
    // position passes false and must give a pair.
    bool vec2(const Json& j, const char* key, Vec2& out, bool numberMeansBoth) {
        if (!j.contains(key)) return false;
        const Json& v = j[key];
        if (numberMeansBoth && v.is_number()) {
            out = Vec2(v.get<float>());
            return true;
        }
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            fail(std::string(key) + ": expected [x, y]");
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    // Takes a string starting with '#' or a list of three or four numbers. The test for an empty
    // string has to come before the look at its first character.
    bool color(const Json& j, const char* key, Color& out) {
        if (!j.contains(key)) return false;
        const Json& v = j[key];
        if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '#') {
            out = Color::fromHex(v.get<std::string>().c_str());
            return true;
        }
        if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
            std::all_of(v.begin(), v.end(), [](const Json& c) { return c.is_number(); })) {
            // Three numbers make an opaque colour: the missing alpha becomes 1.
            out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
            return true;
        }
        fail(std::string(key) + ": expected \"#RRGGBB\" or [r, g, b, a]");
        return false;
    }
    // A missing key and a wrong type both return "", but the wrong type also records an error.
    std::string string(const Json& j, const char* key) {
        if (!j.contains(key)) return {};
        if (!j[key].is_string()) {
            fail(std::string(key) + ": expected a string");
            return {};
        }
        return j[key].get<std::string>();
    }
    // An unknown key counts as an error and so rejects the whole clip, which brings a misspelt
    // name to light. A new key in the format must be added to the list its caller passes.
    void unknownKeys(const Json& j, std::initializer_list<const char*> known) {
        for (const auto& [k, v] : j.items())
            if (std::none_of(known.begin(), known.end(), [&key = k](const char* n) { return key == n; }))
                fail("unknown key \"" + k + "\"");
    }
};

// Names match exactly, including case. On an unknown name `out` keeps its value and the caller
// reports the error.
bool easeFromName(const std::string& n, VideoEase& out) {
    static const std::map<std::string, VideoEase> names{{"linear", VideoEase::Linear},   {"in", VideoEase::In},
                                                        {"out", VideoEase::Out},         {"inOut", VideoEase::InOut},
                                                        {"outBack", VideoEase::OutBack}, {"outBounce", VideoEase::OutBounce}};
    auto it = names.find(n);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// Builds each key on top of the one before it. If key 0 has position [1, 2] and key 1 gives just t
// and alpha, key 1 still stands at [1, 2].
void readKeys(const Json& layer, VideoLayer& out, Reader& r) {
    if (!layer.contains("keys")) {
        out.keys.push_back({});  // one key: the layer stands still at the centre
        return;
    }
    if (!layer["keys"].is_array() || layer["keys"].empty()) {
        r.fail("keys: expected a list of keys");
        return;
    }
    VideoKey previous;
    // Starting below zero lets the first key sit at 0. Equal times pass the order check, and two
    // keys at one time make a jump.
    float lastT = -1;
    for (std::size_t i = 0; i < layer["keys"].size(); ++i) {
        const Json& k = layer["keys"][i];
        Reader kr{r.where + ": key " + std::to_string(i), r.errors};
        if (!k.is_object()) {
            kr.fail("expected an object");
            continue;
        }
        kr.unknownKeys(k, {"t", "position", "scale", "rotation", "alpha", "ease"});
        VideoKey key = previous;  // what a key leaves out stays as it was
        // The curve belongs to one stretch and isn't carried over: a key without "ease" after an
        // "outBack" key is reached in a straight line.
        key.ease = VideoEase::Linear;
        // Without "t" the key keeps the time of the previous one, so the order check below adds no
        // second error for the same mistake.
        if (!kr.number(k, "t", key.t)) kr.fail("t: every key needs a time");
        if (key.t < lastT) kr.fail("t: keys must be in time order");
        lastT = key.t;
        kr.vec2(k, "position", key.position, false);
        kr.vec2(k, "scale", key.scale, true);
        kr.number(k, "rotation", key.rotation);
        kr.number(k, "alpha", key.alpha);
        if (const std::string e = kr.string(k, "ease"); !e.empty() && !easeFromName(e, key.ease))
            kr.fail("ease: unknown curve \"" + e + "\"");
        out.keys.push_back(key);
        previous = key;
    }
}

// Nothing is carried from cue to cue, unlike keys: a cue without "t" starts at 0, which is an
// order error if it follows a cue at 2.
void readCues(const Json& layer, VideoLayer& out, Reader& r) {
    if (!layer.contains("animations") || !layer["animations"].is_array() || layer["animations"].empty()) {
        r.fail("animations: a rig layer needs a list of {\"t\", \"animation\", \"loop\"}");
        return;
    }
    float lastT = -1;
    for (std::size_t i = 0; i < layer["animations"].size(); ++i) {
        const Json& c = layer["animations"][i];
        Reader cr{r.where + ": animation " + std::to_string(i), r.errors};
        if (!c.is_object()) {
            cr.fail("expected an object");
            continue;
        }
        cr.unknownKeys(c, {"t", "animation", "loop"});
        VideoRigCue cue;
        cr.number(c, "t", cue.t);
        if (cue.t < lastT) cr.fail("t: animations must be in time order");
        lastT = cue.t;
        cue.animation = cr.string(c, "animation");
        if (cue.animation.empty()) cr.fail("animation: expected a name");
        if (c.contains("loop")) {
            if (c["loop"].is_boolean()) {
                cue.loop = c["loop"].get<bool>();
            } else {
                cr.fail("loop: expected true or false");
            }
        }
        out.animations.push_back(cue);
    }
}

}  // namespace

// u is clamped first, so times outside the stretch give the end values. The curves run from 0 to
// 1, but the result may pass 1 on the way.
float videoEase(VideoEase ease, float u) {
    u = std::clamp(u, 0.f, 1.f);
    switch (ease) {
        case VideoEase::Linear: return u;
        case VideoEase::In: return u * u;
        case VideoEase::Out: return 1.f - (1.f - u) * (1.f - u);
        // Half a cosine wave, slow at both ends: u = 0.25 gives about 0.146 and u = 0.5 gives 0.5.
        case VideoEase::InOut: return 0.5f - 0.5f * std::cos(u * 3.14159265f);
        case VideoEase::OutBack: {
            const float s = 1.70158f, v = u - 1.f;
            // Overshoots and comes back: at u = 0.5, v is -0.5 and the result is about 1.088.
            // Callers must cope with values above 1.
            return 1.f + v * v * ((s + 1.f) * v + s);
        }
        case VideoEase::OutBounce: {
            const float n = 7.5625f, d = 2.75f;
            // Four parabolas joined where they reach 1. The first arrives there at u = 1 / 2.75,
            // about 0.364; the later ones are shifted to dip to 0.75, 0.9375 and 0.984375, each
            // bounce smaller than the last.
            if (u < 1.f / d) return n * u * u;
            if (u < 2.f / d) { u -= 1.5f / d; return n * u * u + 0.75f; }
            if (u < 2.5f / d) { u -= 2.25f / d; return n * u * u + 0.9375f; }
            u -= 2.625f / d;
            return n * u * u + 0.984375f;
        }
    }
    return u;
}

VideoPlacement VideoLayer::at(float t) const {
    if (keys.empty()) return {};
    auto place = [](const VideoKey& k) { return VideoPlacement{k.position, k.scale, k.rotation, k.alpha}; };
    // These two returns also protect the search below: t is now strictly between the first and
    // last key, so both `next` and `next - 1` exist.
    if (t <= keys.front().t) return place(keys.front());
    if (t >= keys.back().t) return place(keys.back());
    // Finds the first key strictly after t. With keys at 0, 1, 1 and 2, a time just under 1 heads
    // for the first key at 1, while t = 1 starts from the second, which gives a clean cut.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const VideoKey& k) { return v < k.t; });
    const VideoKey& b = *next;
    const VideoKey& a = *(next - 1);
    const float span = b.t - a.t;
    // The later key's curve shapes the stretch. Between keys at 1 and 3, t = 2 gives 0.5, which
    // Out turns into 0.75, so a move from 0 to 4 stands at 3.
    const float u = span > 0 ? videoEase(b.ease, (t - a.t) / span) : 1.f;
    return {a.position + (b.position - a.position) * u, a.scale + (b.scale - a.scale) * u,
            a.rotation + (b.rotation - a.rotation) * u, a.alpha + (b.alpha - a.alpha) * u};
}

// The last match in list order wins, so of two cues at the same time the later one plays. The
// pointer leads into `animations` and holds as long as that list is unchanged.
const VideoRigCue* VideoLayer::cueAt(float t) const {
    const VideoRigCue* found = nullptr;
    for (const VideoRigCue& c : animations)
        if (c.t <= t) found = &c;
    return found;
}

VideoLoadResult parseVideoClip(std::string_view jsonText, std::string_view source) {
    VideoLoadResult result;
    const std::string src(source);
    // The final false turns exceptions off: malformed text comes back as a discarded value, tested
    // next.
    const Json j = Json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        result.errors.push_back(src + ": not a JSON object");
        return result;
    }
    auto clip = std::make_shared<VideoClip>();
    // The source "video/intro.json" gives the name "intro".
    clip->name = std::filesystem::path(src).stem().string();
    Reader r{src, result.errors};
    r.unknownKeys(j, {"comment", "size", "background", "length", "layers"});
    r.vec2(j, "size", clip->size, false);
    r.color(j, "background", clip->background);
    const bool lengthGiven = r.number(j, "length", clip->length);
    if (!j.contains("layers") || !j["layers"].is_array()) r.fail("layers: expected a list");
    float lastTime = 0;
    if (j.contains("layers") && j["layers"].is_array()) {
        for (std::size_t i = 0; i < j["layers"].size(); ++i) {
            const Json& l = j["layers"][i];
            Reader lr{src + ": layer " + std::to_string(i), result.errors};
            if (!l.is_object()) {
                lr.fail("expected an object");
                continue;
            }
            lr.unknownKeys(l, {"comment", "sprite", "rig", "animations", "text", "fontSize", "outlineWidth",
                               "color", "outline", "keys"});
            VideoLayer layer;
            const int kinds = int(l.contains("sprite")) + int(l.contains("rig")) + int(l.contains("text"));
            // After this error the chain below still picks the first kind present, so the rest of
            // the layer gets checked too.
            if (kinds != 1) lr.fail("a layer is exactly one of \"sprite\", \"rig\" or \"text\"");
            if (l.contains("sprite")) {
                layer.kind = VideoLayer::Kind::Sprite;
                layer.sprite = lr.string(l, "sprite");
            } else if (l.contains("rig")) {
                layer.kind = VideoLayer::Kind::Rig;
                layer.rig = lr.string(l, "rig");
                readCues(l, layer, lr);
            } else if (l.contains("text")) {
                layer.kind = VideoLayer::Kind::Text;
                layer.text = lr.string(l, "text");
            }
            float size = static_cast<float>(layer.fontSize);
            if (lr.number(l, "fontSize", size)) {
                if (size < 4 || size > 512) lr.fail("fontSize: expected 4..512 pixels");
                // Clamped even after the range error, so the conversion to int stays in range;
                // fractions are cut off, 48.7 becoming 48.
                layer.fontSize = static_cast<int>(std::clamp(size, 4.f, 512.f));
            }
            float outline = 0;
            if (lr.number(l, "outlineWidth", outline)) layer.outlineWidth = static_cast<int>(std::clamp(outline, 0.f, 32.f));
            lr.color(l, "color", layer.color);
            lr.color(l, "outline", layer.outline);
            readKeys(l, layer, lr);
            if (!layer.keys.empty()) lastTime = std::max(lastTime, layer.keys.back().t);
            if (!layer.animations.empty()) lastTime = std::max(lastTime, layer.animations.back().t);
            clip->layers.push_back(std::move(layer));
        }
    }
    // Without "length" the clip ends at the latest last key or cue of its layers: keys up to 4 and
    // a cue at 5 give 5 seconds.
    if (!lengthGiven) clip->length = lastTime;
    // Also catches a clip whose layers all stand still at time 0 with no length given, since its
    // computed length is 0.
    if (clip->length <= 0) r.fail("length: the clip lasts no time (give \"length\" or keys after 0)");
    if (result.errors.empty()) result.clip = std::move(clip);
    return result;
}

std::shared_ptr<const VideoClip> loadVideoClip(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const VideoClip>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<const VideoClip> clip;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
        log::error("video: \"", name, "\" is not a plain clip name");
    } else {
        const std::filesystem::path path = std::filesystem::path(WOBBLE_DATA_DIR) / "video" / (name + ".json");
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            log::error("video: cannot open ", path.string());
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            VideoLoadResult r = parseVideoClip(ss.str(), "video/" + name + ".json");
            for (const std::string& e : r.errors) log::error("video: ", e);
            clip = r.clip;
        }
    }
    // Reached on failure as well, storing null, so a bad name is neither read nor logged again.
    cache[name] = clip;
    return clip;
}

}  // namespace engine
