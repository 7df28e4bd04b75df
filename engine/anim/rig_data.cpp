/*
 * Turns rig descriptions in JSON into skeletons with slots and animations, and evaluates their
 * keyed curves at a given time. Parsing runs bones first, then slots, then animations, because the
 * later sections look up the earlier ones by name and store plain indices. The parsing helpers
 * share one error collector and go on after many mistakes, so one load can report several
 * problems. A rig is handed out only when that collector is still empty at the end; otherwise the
 * result holds just the messages, which are also logged.
 */
#include "engine/anim/rig_data.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <unordered_map>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {

// Maps progress between two keys to a blend weight. The input is clamped, so the curves start at 0
// and, apart from Step, end at 1; Back passes 1 on the way, so callers must accept weights above
// 1.
float rigEase(RigEase ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case RigEase::Linear: return t;
        // Stays 0 even at t = 1. The jump to the next value comes from sample() moving on to the
        // next key, not from this weight.
        case RigEase::Step: return 0.0f;
        case RigEase::Smooth: return 0.5f - 0.5f * std::cos(t * 3.14159265358979f);
        case RigEase::Out: return 1.0f - (1.0f - t) * (1.0f - t);
        case RigEase::In: return t * t;
        case RigEase::Back: {
            // Overshoots by about 10 % and settles: a springy arrival.
            constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
            // Measured back from the end: t = 0 gives u = -1 and 1 - 2.70158 + 1.70158 = 0, t =
            // 0.5 gives about 1.088, and t = 1 gives exactly 1.
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// Matching is exact and case-sensitive. On an unknown name `out` keeps its value, so a caller's
// default survives.
bool parseRigEase(std::string_view name, RigEase& out) {
    static constexpr std::pair<std::string_view, RigEase> kNames[] = {
        {"linear", RigEase::Linear}, {"step", RigEase::Step}, {"smooth", RigEase::Smooth},
        {"out", RigEase::Out},       {"in", RigEase::In},     {"back", RigEase::Back},
    };
    for (const auto& [n, e] : kNames)
        if (n == name) {
            out = e;
            return true;
        }
    return false;
}

// Returns the index of the first match, or -1. Attachment keys store these indices, so reordering
// a slot's list after parsing would make them show other sprites.
int RigSlot::findAttachment(std::string_view sprite) const {
    for (size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i] == sprite) return static_cast<int>(i);
    return -1;
}

// Needs `times` in ascending order and `values` and `eases` of the same length, as parseCurve
// builds them. Before the first key, or with no keys, it returns false and leaves `out` alone, so
// the caller keeps whatever pose it already had.
template <typename T>
bool RigCurve<T>::sample(float t, T& out) const {
    if (times.empty() || t < times.front()) return false;
    // Finds the first key strictly later than t; the one before it is the key in force. With times
    // 0, 1, 1, 2 and t = 1 that is index 2, so of two keys at the same time the later one wins and
    // the value jumps there.
    const auto next = std::upper_bound(times.begin(), times.end(), t);
    // Cannot underflow: t is at or past the first key, so `next` is at least one step in.
    const size_t i = static_cast<size_t>(next - times.begin()) - 1;
    // At or past the last key the last value is held; there is no wrap-around here, so looping is
    // up to the caller.
    if (i + 1 >= times.size()) {
        out = values.back();
        return true;
    }
    // times[i] <= t < times[i + 1], so the span is never zero here.
    const float p = (t - times[i]) / (times[i + 1] - times[i]);
    // The ease belongs to the key being left, so it shapes the stretch after that key. The ease of
    // the last key has no effect.
    out = glm::mix(values[i], values[i + 1], rigEase(eases[i], p));
    return true;
}
// The body of sample() lives in this source file, so other sources can link only against the value
// types instantiated here. A new curve type that needs sampling must be added to this list.
template struct RigCurve<float>;
template struct RigCurve<glm::vec2>;
template struct RigCurve<glm::vec4>;

// A linear search, so code that runs often should keep the index rather than the name. Returns -1
// when there is no such bone.
int RigData::findBone(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

int RigData::findSlot(std::string_view slotName) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `animations` and is valid only while that vector is not changed. Null
// means there is no animation of that name.
const RigAnimation* RigData::findAnimation(std::string_view animationName) const {
    for (const auto& a : animations)
        if (a.name == animationName) return &a;
    return nullptr;
}

// Gives 0 for an unknown name, but also for an animation whose only keys are at time 0, so it
// can't be used to test whether one exists.
float RigData::animationLength(std::string_view animationName) const {
    const RigAnimation* a = findAnimation(animationName);
    return a ? a->length : 0.0f;
}

namespace {

using Json = nlohmann::json;

// Collects errors; each carries where it happened ("animation "idle": bone "ear_l"").
class Reporter {
public:
    explicit Reporter(std::string_view source) : source_(source) {}
    // Builds "source: where: what", leaving out the middle part for problems of the whole
    // document. Recording an error doesn't stop anything by itself; callers decide whether to go
    // on.
    void fail(const std::string& where, const std::string& what) {
        std::string line = source_;
        if (!where.empty()) line += ": " + where;
        line += ": " + what;
        errors_.push_back(std::move(line));
    }
    [[nodiscard]] bool clean() const { return errors_.empty(); }
    // Moves the list out, so call it last: clean() says nothing useful afterwards.
    std::vector<std::string> take() { return std::move(errors_); }

private:
    std::string source_;
    std::vector<std::string> errors_;
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + ": " + b; }

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string numberText(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Unknown fields are reported: a misspelt "rotaion" would otherwise be silently ignored.
void checkFields(const Json& obj, std::initializer_list<std::string_view> allowed, const std::string& where,
                 Reporter& r) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        // A "comment" field is accepted in every object checked here, since JSON itself has no
        // comments.
        if (key == "comment") continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            r.fail(where, "unknown field " + inQuotes(key));
    }
}

bool requireObject(const Json& j, const std::string& where, Reporter& r) {
    if (j.is_object()) return true;
    r.fail(where, "must be an object");
    return false;
}

// Reads an optional finite number; reports a value of the wrong type.
bool readNumber(const Json& obj, const char* key, float& out, const std::string& where, Reporter& r) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    if (!it->is_number()) {
        r.fail(where, "field " + inQuotes(key) + " must be a number");
        return false;
    }
    const double v = it->get<double>();
    // Checked as a double, before narrowing to float, so a huge value is reported instead of
    // turning into infinity.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        r.fail(where, "field " + inQuotes(key) + " is out of range");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Adds a report for the absent field, which readNumber accepts silently. True therefore means
// `out` was really read.
bool requireNumber(const Json& obj, const char* key, float& out, const std::string& where, Reporter& r) {
    if (!obj.contains(key)) {
        r.fail(where, "missing field " + inQuotes(key));
        return false;
    }
    return readNumber(obj, key, out, where, r);
}

bool requireString(const Json& obj, const char* key, std::string& out, const std::string& where, Reporter& r) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        r.fail(where, "missing field " + inQuotes(key));
        return false;
    }
    // The type test must come first, because get_ref throws when the value is not a string.
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        r.fail(where, "field " + inQuotes(key) + " must be a non-empty string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool parseColor(const Json& j, glm::vec4& out) {
    if (!j.is_string()) return false;
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Steps over pairs of digits after the '#'. "#FF8000" gives 255, 128 and 0, so about (1,
    // 0.502, 0), and alpha stays at its preset 1 because the loop ends after three pairs.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void readColorField(const Json& obj, const char* key, glm::vec4& out, const std::string& where, Reporter& r) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!parseColor(*it, out)) r.fail(where, "field " + inQuotes(key) + " must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
}

// Every field is optional: what is missing keeps the value already in `t`, so callers pass a
// transform holding its defaults.
void readPlacement(const Json& obj, RigTransform& t, const std::string& where, Reporter& r) {
    readNumber(obj, "x", t.position.x, where, r);
    readNumber(obj, "y", t.position.y, where, r);
    readNumber(obj, "rotation", t.rotation, where, r);
    readNumber(obj, "scaleX", t.scale.x, where, r);
    readNumber(obj, "scaleY", t.scale.y, where, r);
}

// A bone as written in the file. The parent stays a name for now, because it may be listed further
// down and has no final index yet.
struct ParsedBone {
    std::string name;
    std::string parent;
    RigTransform setup;
};

// Orders bones parents-first, keeping the file's order where it can; reports unknown parents and loops.
bool orderBones(std::vector<ParsedBone>& parsed, RigData& rig, Reporter& r) {
    std::unordered_map<std::string, size_t> byName;
    bool good = true;
    for (size_t i = 0; i < parsed.size(); ++i) {
        if (!byName.emplace(parsed[i].name, i).second) {
            r.fail("bone " + inQuotes(parsed[i].name), "duplicate bone name");
            good = false;
        }
    }
    for (const auto& b : parsed) {
        if (!b.parent.empty() && !byName.count(b.parent)) {
            r.fail("bone " + inQuotes(b.name), "unknown parent " + inQuotes(b.parent));
            good = false;
        }
    }
    if (!good) return false;

    // Maps a bone's position in the file to its index in rig.bones, with -1 for not placed yet.
    std::vector<int> placed(parsed.size(), -1);
    size_t done = 0;
    bool progress = true;
    // Each pass places the bones whose parent is already placed. For a file listing "ear" (parent
    // "head") and then "head", the first pass places head at 0 and the second places ear at 1 with
    // parent 0. A pass that places nothing means the rest can never be placed, which ends the
    // loop.
    while (done < parsed.size() && progress) {
        progress = false;
        for (size_t i = 0; i < parsed.size(); ++i) {
            if (placed[i] >= 0) continue;
            int parentIndex = -1;
            if (!parsed[i].parent.empty()) {
                parentIndex = placed[byName[parsed[i].parent]];
                if (parentIndex < 0) continue;
            }
            placed[i] = static_cast<int>(rig.bones.size());
            rig.bones.push_back({parsed[i].name, parentIndex, parsed[i].setup});
            ++done;
            progress = true;
        }
    }
    if (done == parsed.size()) return true;
    // What is left is either part of a loop or hangs below one, so bones outside the loop itself
    // can be named here too.
    for (size_t i = 0; i < parsed.size(); ++i)
        if (placed[i] < 0)
            r.fail("bone " + inQuotes(parsed[i].name), "parent chain loops back on itself (through " +
                                                         inQuotes(parsed[i].parent) + ")");
    return false;
}

void parseBones(const Json& root, RigData& rig, Reporter& r) {
    auto it = root.find("bones");
    if (it == root.end()) {
        r.fail("", "missing field \"bones\"");
        return;
    }
    if (!it->is_array() || it->empty()) {
        r.fail("", "field \"bones\" must be a non-empty array");
        return;
    }
    std::vector<ParsedBone> parsed;
    bool good = true;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& jb = (*it)[i];
        // Messages use the index until the name has been read, then switch to the name.
        std::string where = "bone " + std::to_string(i);
        if (!requireObject(jb, where, r)) {
            good = false;
            continue;
        }
        ParsedBone b;
        if (!requireString(jb, "name", b.name, where, r)) {
            good = false;
            continue;
        }
        where = "bone " + inQuotes(b.name);
        checkFields(jb, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}, where, r);
        // A missing parent, null and an empty string all make the bone a root. More than one root
        // is allowed.
        if (auto p = jb.find("parent"); p != jb.end() && !p->is_null()) {
            if (!p->is_string()) {
                r.fail(where, "field \"parent\" must be a bone name");
                good = false;
            } else {
                b.parent = p->get<std::string>();
            }
        }
        readPlacement(jb, b.setup, where, r);
        parsed.push_back(std::move(b));
    }
    // Skipped when an entry had to be dropped or its parent could not be read; otherwise its
    // children would be reported as having an unknown parent. The return value can be ignored
    // because failures are already in the reporter.
    if (good) orderBones(parsed, rig, r);
}

void parseSlots(const Json& root, RigData& rig, Reporter& r) {
    auto it = root.find("slots");
    // Slots are optional: a rig may consist of bones alone.
    if (it == root.end()) return;
    if (!it->is_array()) {
        r.fail("", "field \"slots\" must be an array");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& js = (*it)[i];
        std::string where = "slot " + std::to_string(i);
        if (!requireObject(js, where, r)) continue;
        RigSlot s;
        if (!requireString(js, "name", s.name, where, r)) continue;
        where = "slot " + inQuotes(s.name);
        checkFields(js, {"name", "bone", "attachment", "attachments", "color", "x", "y", "rotation", "scaleX", "scaleY"},
                    where, r);
        // A duplicate is still added below, which does no harm: the recorded error keeps the rig
        // from being returned.
        if (rig.findSlot(s.name) >= 0) r.fail(where, "duplicate slot name");
        std::string boneName;
        if (requireString(js, "bone", boneName, where, r)) {
            s.bone = rig.findBone(boneName);
            if (s.bone < 0) r.fail(where, "unknown bone " + inQuotes(boneName));
        }
        std::string setup;
        if (auto a = js.find("attachment"); a != js.end() && !a->is_null()) {
            if (a->is_string() && !a->get_ref<const std::string&>().empty())
                setup = a->get<std::string>();
            else
                r.fail(where, "field \"attachment\" must be a sprite name or null");
        }
        // The setup sprite goes in first, so its index is known to be 0 whatever the list below
        // contains.
        if (!setup.empty()) {
            s.attachments.push_back(setup);
            s.attachment = 0;
        }
        if (auto a = js.find("attachments"); a != js.end()) {
            if (!a->is_array()) {
                r.fail(where, "field \"attachments\" must be an array of sprite names");
            } else {
                for (const Json& name : *a) {
                    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
                        r.fail(where, "field \"attachments\" must be an array of sprite names");
                        break;
                    }
                    // Skips names already present. With attachment "b" and attachments ["a", "b"]
                    // the slot ends up with b, a, and index 0 still means the setup sprite.
                    if (s.findAttachment(name.get_ref<const std::string&>()) < 0)
                        s.attachments.push_back(name.get<std::string>());
                }
            }
        }
        readColorField(js, "color", s.color, where, r);
        readPlacement(js, s.placement, where, r);
        // Derived from the placement just read, so it has to be computed after it. Code that
        // changes the placement later must rebuild the matrix as well.
        s.placementMatrix = Affine2::fromTRS(s.placement.position, s.placement.rotation, s.placement.scale);
        rig.slots.push_back(std::move(s));
    }
}

// Reads the "time" and "ease" of one key and checks that time never runs backwards.
bool readKeyTiming(const Json& jk, float previous, float& time, RigEase& ease, const std::string& where,
                   Reporter& r) {
    if (!jk.is_object()) {
        r.fail(where, "must be an object");
        return false;
    }
    if (!requireNumber(jk, "time", time, where, r)) return false;
    if (time < 0.0f) {
        r.fail(where, "time " + numberText(time) + " is negative");
        return false;
    }
    // Equal times pass on purpose of the rule "not earlier": two keys at one time make a sudden
    // jump when sampled.
    if (time < previous) {
        r.fail(where, "time " + numberText(time) + " comes before the previous key's " + numberText(previous));
        return false;
    }
    ease = RigEase::Linear;
    if (auto e = jk.find("ease"); e != jk.end()) {
        if (!e->is_string() || !parseRigEase(e->get_ref<const std::string&>(), ease)) {
            r.fail(where, "unknown ease " + (e->is_string() ? inQuotes(e->get_ref<const std::string&>()) : e->dump()) +
                              " (use linear, step, smooth, out, in or back)");
            return false;
        }
    }
    return true;
}

// Parses a key list with a reader for the value; tracks the latest key time of the animation.
template <typename T, typename ReadValue>
void parseCurve(const Json& list, const std::string& where, std::initializer_list<std::string_view> fields,
                RigCurve<T>& curve, float& lastTime, Reporter& r, ReadValue readValue) {
    if (!list.is_array()) {
        r.fail(where, "must be an array of keys");
        return;
    }
    float previous = 0.0f;
    for (size_t k = 0; k < list.size(); ++k) {
        const Json& jk = list[k];
        const std::string keyWhere = where + " key " + std::to_string(k);
        float time = 0.0f;
        RigEase ease = RigEase::Linear;
        // A rejected key is left out and `previous` stays at the last accepted one, so a single
        // bad time doesn't cause errors for the keys after it.
        if (!readKeyTiming(jk, previous, time, ease, keyWhere, r)) continue;
        checkFields(jk, fields, keyWhere, r);
        T value{};
        if (!readValue(jk, value, keyWhere)) continue;
        // The three arrays grow together, and only after time and value were both accepted;
        // sample() relies on their equal lengths.
        curve.times.push_back(time);
        curve.values.push_back(value);
        curve.eases.push_back(ease);
        previous = time;
        lastTime = std::max(lastTime, time);
    }
}

void parseBoneTimelines(const Json& jBones, const RigData& rig, RigAnimation& anim, const std::string& where,
                        float& lastTime, Reporter& r) {
    if (!requireObject(jBones, join(where, "field \"bones\""), r)) return;
    for (auto it = jBones.begin(); it != jBones.end(); ++it) {
        const std::string boneWhere = join(where, "bone " + inQuotes(it.key()));
        RigBoneTimeline tl;
        tl.bone = rig.findBone(it.key());
        if (tl.bone < 0) {
            r.fail(boneWhere, "unknown bone");
            continue;
        }
        if (!requireObject(*it, boneWhere, r)) continue;
        checkFields(*it, {"translate", "rotate", "scale"}, boneWhere, r);
        if (auto t = it->find("translate"); t != it->end())
            parseCurve(*t, boneWhere + ": translate", {"time", "ease", "x", "y"}, tl.translate, lastTime, r,
                       [&](const Json& jk, glm::vec2& v, const std::string& kw) {
                           // A missing axis means no offset, so a key may give only x or y. A
                           // wrong type is reported by readNumber, and the key is kept because the
                           // rig is rejected anyway.
                           v = {0.0f, 0.0f};
                           readNumber(jk, "x", v.x, kw, r);
                           readNumber(jk, "y", v.y, kw, r);
                           return true;
                       });
        if (auto t = it->find("rotate"); t != it->end())
            parseCurve(*t, boneWhere + ": rotate", {"time", "ease", "angle"}, tl.rotate, lastTime, r,
                       [&](const Json& jk, float& v, const std::string& kw) {
                           // Unlike the axes of a translate key, the angle has no default: a key
                           // without it is an error.
                           return requireNumber(jk, "angle", v, kw, r);
                       });
        if (auto t = it->find("scale"); t != it->end())
            parseCurve(*t, boneWhere + ": scale", {"time", "ease", "x", "y"}, tl.scale, lastTime, r,
                       [&](const Json& jk, glm::vec2& v, const std::string& kw) {
                           // The neutral scale is 1, so leaving out an axis keeps the bone's size
                           // along it instead of collapsing it to 0.
                           v = {1.0f, 1.0f};
                           readNumber(jk, "x", v.x, kw, r);
                           readNumber(jk, "y", v.y, kw, r);
                           return true;
                       });
        // Timelines without keys are dropped, so an entry in anim.bones has at least one curve to
        // sample.
        if (!tl.translate.empty() || !tl.rotate.empty() || !tl.scale.empty()) anim.bones.push_back(std::move(tl));
    }
}

void parseSlotTimelines(const Json& jSlots, const RigData& rig, RigAnimation& anim, const std::string& where,
                        float& lastTime, Reporter& r) {
    if (!requireObject(jSlots, join(where, "field \"slots\""), r)) return;
    for (auto it = jSlots.begin(); it != jSlots.end(); ++it) {
        const std::string slotWhere = join(where, "slot " + inQuotes(it.key()));
        RigSlotTimeline tl;
        tl.slot = rig.findSlot(it.key());
        if (tl.slot < 0) {
            r.fail(slotWhere, "unknown slot");
            continue;
        }
        if (!requireObject(*it, slotWhere, r)) continue;
        checkFields(*it, {"color", "attachment"}, slotWhere, r);
        const RigSlot& slot = rig.slots[static_cast<size_t>(tl.slot)];
        if (auto c = it->find("color"); c != it->end())
            parseCurve(*c, slotWhere + ": color", {"time", "ease", "color"}, tl.color, lastTime, r,
                       [&](const Json& jk, glm::vec4& v, const std::string& kw) {
                           auto f = jk.find("color");
                           if (f == jk.end()) {
                               r.fail(kw, "missing field \"color\"");
                               return false;
                           }
                           if (!parseColor(*f, v)) {
                               r.fail(kw, "field \"color\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                               return false;
                           }
                           return true;
                       });
        if (auto a = it->find("attachment"); a != it->end()) {
            // Attachment keys reuse the curve parser for timing checks; values are indices and always step.
            RigCurve<int> steps;
            // "ease" is not in the allowed fields, so giving one on an attachment key is reported
            // as an unknown field.
            parseCurve(*a, slotWhere + ": attachment", {"time", "name"}, steps, lastTime, r,
                       [&](const Json& jk, int& v, const std::string& kw) {
                           auto n = jk.find("name");
                           if (n == jk.end()) {
                               r.fail(kw, "missing field \"name\" (a sprite name, or null for none)");
                               return false;
                           }
                           if (n->is_null()) {
                               // Shows no sprite. A name that isn't found gives the same -1, which
                               // is why null is handled before the lookup.
                               v = -1;
                               return true;
                           }
                           if (!n->is_string()) {
                               r.fail(kw, "field \"name\" must be a sprite name or null");
                               return false;
                           }
                           v = slot.findAttachment(n->get_ref<const std::string&>());
                           if (v < 0) {
                               r.fail(kw, "sprite " + inQuotes(n->get_ref<const std::string&>()) +
                                              " is not among the slot's attachments");
                               return false;
                           }
                           return true;
                       });
            // Only times and values are kept; the parsed eases are all Linear by default and have
            // no meaning for indices.
            tl.attachmentTimes = std::move(steps.times);
            tl.attachmentValues = std::move(steps.values);
        }
        if (!tl.color.empty() || !tl.attachmentTimes.empty()) anim.slots.push_back(std::move(tl));
    }
}

// Animations are optional. nlohmann::json keeps object keys sorted by default, so they are stored
// in name order rather than file order; refer to them by name, not by position.
void parseAnimations(const Json& root, RigData& rig, Reporter& r) {
    auto it = root.find("animations");
    if (it == root.end()) return;
    if (!requireObject(*it, "field \"animations\"", r)) return;
    for (auto a = it->begin(); a != it->end(); ++a) {
        const std::string where = "animation " + inQuotes(a.key());
        if (a.key().empty()) {
            r.fail(where, "animation names must not be empty");
            continue;
        }
        if (!requireObject(*a, where, r)) continue;
        checkFields(*a, {"length", "bones", "slots"}, where, r);
        RigAnimation anim;
        anim.name = a.key();
        float lastTime = 0.0f;
        if (auto b = a->find("bones"); b != a->end()) parseBoneTimelines(*b, rig, anim, where, lastTime, r);
        if (auto s = a->find("slots"); s != a->end()) parseSlotTimelines(*s, rig, anim, where, lastTime, r);
        // Without a "length" the animation ends at its latest key. With that key at 0.8, a given
        // length of 1 adds 0.2 seconds of holding the last pose, while 0.5 is an error because
        // keys would be cut off.
        anim.length = lastTime;
        float given = 0.0f;
        if (readNumber(*a, "length", given, where, r)) {
            if (given < 0.0f)
                r.fail(where, "length " + numberText(given) + " is negative");
            else if (given < lastTime)
                r.fail(where, "length " + numberText(given) + " is shorter than its last key at " +
                                  numberText(lastTime));
            else
                anim.length = given;
        }
        rig.animations.push_back(std::move(anim));
    }
}

// Does the work for both public entry points, which differ only in where the text and the fallback
// name come from. Exceptions from the JSON library and other standard exceptions become error
// messages.
RigLoadResult parseNamedRig(std::string_view jsonText, std::string_view source, std::string_view defaultName) {
    // Declared outside the try block so that the handlers can add to it and errors gathered before
    // an exception are kept.
    Reporter r(source);
    RigLoadResult result;
    try {
        Json root = Json::parse(jsonText.begin(), jsonText.end());
        if (requireObject(root, "", r)) {
            auto rig = std::make_shared<RigData>();
            rig->name = defaultName;
            checkFields(root, {"name", "bones", "slots", "animations"}, "", r);
            if (auto n = root.find("name"); n != root.end()) {
                if (n->is_string())
                    rig->name = n->get<std::string>();
                else
                    r.fail("", "field \"name\" must be a string");
            }
            parseBones(root, *rig, r);
            // Slots and animations refer to bones by name: only check them against a good skeleton.
            if (r.clean()) parseSlots(root, *rig, r);
            if (r.clean()) parseAnimations(root, *rig, r);
            if (r.clean()) result.rig = std::move(rig);
        }
    } catch (const Json::parse_error& e) {
        r.fail("", std::string("not valid JSON (") + e.what() + ")");
    } catch (const std::exception& e) {
        r.fail("", std::string("unreadable data (") + e.what() + ")");
    }
    // When anything failed, `rig` is still null here, so callers can test either it or the error
    // list.
    result.errors = r.take();
    for (const auto& e : result.errors) log::error("rig: ", e);
    return result;
}

}  // namespace

RigLoadResult parseRig(std::string_view jsonText, std::string_view source) {
    return parseNamedRig(jsonText, source, "");
}

RigLoadResult loadRigFile(const std::filesystem::path& path) {
    // Binary mode passes the bytes to the parser unchanged, without newline translation on
    // Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RigLoadResult result;
        result.errors.push_back(path.string() + ": cannot open the file");
        log::error("rig: ", result.errors.back());
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The fallback name is the file name without its extension: "pets/cat.json" gives "cat" unless
    // the data has its own "name". An empty file arrives here as empty text and is reported as
    // invalid JSON.
    return parseNamedRig(text.str(), path.string(), path.stem().string());
}

}  // namespace engine
