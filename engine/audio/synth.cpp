/*
 * Reads sound descriptions from JSON and renders them sample by sample into mono clips. A sound's
 * shared keys become the base layer that each listed layer overrides, and variants are scaled
 * copies of the result. Rendering adds the layers into one buffer, each starting at its delay,
 * then cross-fades a loop if asked and finally sets the level. The layer parser and renderer also
 * serve the music code, which passes its own start, gain and wrapping. Noise comes from seeds, so
 * the same description and rate give the same samples.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

constexpr int kTableSize = 4096;

// Tables instead of std::sin/std::tanh in the inner loop keep rendering the whole sound set
// and the music fast enough to do at start-up.
struct WaveTables {
    // The extra last entry closes the cycle, so interpolation can read one past the index without
    // a wrap test.
    std::array<float, kTableSize + 1> sine{};
    std::array<float, kTableSize + 1> softSquare{};
    WaveTables() {
        const double k = 3.0;  // how square the rounded square is; higher buzzes more
        for (int i = 0; i <= kTableSize; ++i) {
            const double s = std::sin(2.0 * std::numbers::pi * i / kTableSize);
            sine[static_cast<std::size_t>(i)] = static_cast<float>(s);
            softSquare[static_cast<std::size_t>(i)] = static_cast<float>(std::tanh(k * s) / std::tanh(k));
        }
    }
};
const WaveTables& tables() {
    static const WaveTables t;
    return t;
}

// Needs phase in [0, 1): at 1 or more the read would leave the table. Phase 0.25 gives index 1024,
// the top of the sine; positions between entries blend the two neighbours.
inline float lookup(const std::array<float, kTableSize + 1>& table, double phase) {
    const double x = phase * kTableSize;
    const auto i = static_cast<int>(x);
    const auto frac = static_cast<float>(x - i);
    const float a = table[static_cast<std::size_t>(i)];
    return a + (table[static_cast<std::size_t>(i) + 1] - a) * frac;
}

// Removes the step discontinuity of a naive saw (PolyBLEP), so high notes do not fizz.
inline double polyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    // Only samples within one step of the wrap are corrected. At phase 0 this gives -1, lifting
    // the saw from -1 to 0, and just before 1 it gives nearly +1, pulling the saw down to 0, so
    // both sides meet in the middle.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Rng {
    std::uint32_t state;
    // A zero state would stay zero through every shift and xor, giving a constant -1, so a zero
    // seed is replaced.
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

bool parseWave(const std::string& s, Wave& out) {
    if (s == "sine") out = Wave::Sine;
    else if (s == "triangle") out = Wave::Triangle;
    else if (s == "square") out = Wave::Square;
    else if (s == "saw") out = Wave::Saw;
    else if (s == "noise") out = Wave::Noise;
    else return false;
    return true;
}

// Reads an optional number within [lo, hi]; false (after logging) when present but wrong.
bool readNumber(const json& j, const char* key, float lo, float hi, float& out, const std::string& where) {
    // A missing key counts as success and leaves the current value in place, which is how defaults
    // and values from a base layer survive.
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number()) {
        log::warning("audio: ", where, ": '", key, "' must be a number");
        return false;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        log::warning("audio: ", where, ": '", key, "' = ", v, " is outside ", lo, "..", hi);
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// Used only to warn about misspelt keys, so a key that parseSynthLayer starts to read must be
// added here too. "comment" is accepted and otherwise ignored.
const char* const kLayerKeys[] = {"wave", "pitch", "slide", "slideTo", "slideRatio", "slideTime", "attack",
                                  "decay", "sustain", "release", "length", "noise", "vibrato", "volume",
                                  "delay", "lowpass", "lowpassTo", "highpass", "steps", "stepTime", "comment"};

bool isLayerKey(const std::string& k) {
    return std::any_of(std::begin(kLayerKeys), std::end(kLayerKeys), [&](const char* n) { return k == n; });
}

// Zero means the setting is off and must stay off after scaling, so only positive values change.
float scaleHz(float hz, float factor) { return hz > 0.0f ? std::min(hz * factor, 20000.0f) : hz; }

}  // namespace

std::uint32_t seedFromName(const std::string& name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Overlays the object on a copy of the base: keys that are present replace values, the others are
// inherited. A bad value returns nothing rather than a partly filled layer, while an unknown key
// only warns.
std::optional<SynthLayer> parseSynthLayer(const json& j, const SynthLayer& base, const std::string& where) {
    if (!j.is_object()) {
        log::warning("audio: ", where, ": a layer must be an object");
        return std::nullopt;
    }
    SynthLayer l = base;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isLayerKey(it.key())) log::warning("audio: ", where, ": unknown key '", it.key(), "' ignored");
    if (auto w = j.find("wave"); w != j.end()) {
        if (!w->is_string() || !parseWave(w->get<std::string>(), l.wave)) {
            log::warning("audio: ", where, ": unknown wave ", w->dump());
            return std::nullopt;
        }
    }
    // The chain stops at the first bad value, so one mistake logs once. The lower limit of 20 on
    // pitch also matters later, when the glide divides by it.
    bool ok = readNumber(j, "pitch", 20, 20000, l.pitch, where) &&
              readNumber(j, "slide", -20000, 20000, l.slide, where) &&
              readNumber(j, "slideTo", 0, 20000, l.slideTo, where) &&
              readNumber(j, "slideRatio", 0, 16, l.slideRatio, where) &&
              readNumber(j, "slideTime", 0, 30, l.slideTime, where) &&
              readNumber(j, "attack", 0, 30, l.attack, where) && readNumber(j, "decay", 0, 30, l.decay, where) &&
              readNumber(j, "sustain", 0, 1, l.sustain, where) &&
              readNumber(j, "release", 0, 30, l.release, where) &&
              readNumber(j, "length", 0.001f, 120, l.length, where) &&
              readNumber(j, "noise", 0, 1, l.noise, where) && readNumber(j, "volume", 0, 4, l.volume, where) &&
              readNumber(j, "delay", 0, 30, l.delay, where) &&
              readNumber(j, "lowpass", 0, 22050, l.lowpass, where) &&
              readNumber(j, "lowpassTo", 0, 22050, l.lowpassTo, where) &&
              readNumber(j, "highpass", 0, 22050, l.highpass, where) &&
              readNumber(j, "stepTime", 0.005f, 10, l.stepTime, where);
    if (!ok) return std::nullopt;
    if (auto v = j.find("vibrato"); v != j.end()) {
        if (!v->is_object() || !readNumber(*v, "depth", 0, 12, l.vibratoDepth, where) ||
            !readNumber(*v, "rate", 0, 40, l.vibratoRate, where)) {
            log::warning("audio: ", where, ": 'vibrato' must be {\"depth\": semitones, \"rate\": Hz}");
            return std::nullopt;
        }
    }
    if (auto s = j.find("steps"); s != j.end()) {
        if (!s->is_array()) {
            log::warning("audio: ", where, ": 'steps' must be an array of semitones");
            return std::nullopt;
        }
        l.steps.clear();
        for (const auto& e : *s) {
            if (!e.is_number() || std::abs(e.get<double>()) > 48) {
                log::warning("audio: ", where, ": 'steps' holds ", e.dump(), ", not a semitone offset within 4 octaves");
                return std::nullopt;
            }
            l.steps.push_back(e.get<float>());
        }
    }
    return l;
}

// Returns one definition, or one per variant factor, or an empty list on an error; a single bad
// layer or factor drops the whole sound.
std::vector<SoundDefinition> parseSoundEntry(const std::string& name, const json& j, const std::string& where) {
    const std::string here = where + " '" + name + "'";
    if (!j.is_object()) {
        log::warning("audio: ", here, ": a sound must be an object");
        return {};
    }
    // Keys at the top that are not about the sound as a whole are defaults for every layer.
    json layerDefaults = json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "layers" || k == "variants" || k == "firstIndex" || k == "volume" || k == "seed" || k == "comment" ||
            k == "loop" || k == "prefix")
            continue;
        layerDefaults[k] = it.value();
    }
    // The shared keys are parsed once into a complete layer. "volume" was left out of them because
    // at the top it scales the finished sound; otherwise layers would inherit it as well.
    auto top = parseSynthLayer(layerDefaults, SynthLayer{}, here);
    if (!top) return {};

    SoundDefinition def;
    def.name = name;
    if (!readNumber(j, "volume", 0, 1, def.volume, here)) return {};
    if (!readNumber(j, "loop", 0, 10, def.loopCrossfade, here)) return {};
    if (auto l = j.find("layers"); l != j.end()) {
        if (!l->is_array() || l->empty()) {
            log::warning("audio: ", here, ": 'layers' must be a non-empty array");
            return {};
        }
        for (const auto& lj : *l) {
            auto layer = parseSynthLayer(lj, *top, here);
            if (!layer) return {};
            def.layers.push_back(std::move(*layer));
        }
    } else {
        def.layers.push_back(*top);
    }
    def.seed = seedFromName(name);
    if (auto s = j.find("seed"); s != j.end()) {
        if (!s->is_number_unsigned()) {
            log::warning("audio: ", here, ": 'seed' must be a non-negative integer");
            return {};
        }
        def.seed = static_cast<std::uint32_t>(s->get<std::uint64_t>());
    }

    auto v = j.find("variants");
    if (v == j.end()) return {def};
    if (!v->is_array() || v->empty()) {
        log::warning("audio: ", here, ": 'variants' must be a non-empty array of pitch factors");
        return {};
    }
    float first = 1;
    if (!readNumber(j, "firstIndex", 0, 1000, first, here)) return {};
    std::string prefix = name;  // "prefix" lets "hit1"… live beside a plain "hit"
    if (auto p = j.find("prefix"); p != j.end()) {
        if (!p->is_string() || p->get<std::string>().empty()) {
            log::warning("audio: ", here, ": 'prefix' must be a non-empty string");
            return {};
        }
        prefix = p->get<std::string>();
    }
    std::vector<SoundDefinition> out;
    int index = static_cast<int>(first);
    for (const auto& f : *v) {
        if (!f.is_number() || f.get<double>() < 0.25 || f.get<double>() > 4) {
            log::warning("audio: ", here, ": variant factor ", f.dump(), " is outside 0.25..4");
            return {};
        }
        const float k = f.get<float>();
        SoundDefinition d = def;
        d.name = prefix + std::to_string(index++);
        // Mixing in the new name gives variants different noise, while a change to the base seed
        // still changes them all.
        d.seed = def.seed ^ seedFromName(d.name);
        for (auto& layer : d.layers) {
            // Absolute frequencies scale together: factor 2 takes pitch 300 to 600 and a low-pass
            // at 1000 to 2000. slideRatio, steps and vibrato depth are relative to the pitch and
            // need no change; times stay as they are.
            layer.pitch = std::clamp(layer.pitch * k, 20.0f, 20000.0f);
            layer.slide *= k;
            layer.slideTo = scaleHz(layer.slideTo, k);
            layer.lowpass = scaleHz(layer.lowpass, k);
            layer.lowpassTo = scaleHz(layer.lowpassTo, k);
            layer.highpass = scaleHz(layer.highpass, k);
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Adds one layer into a buffer that may already hold others, from the given start sample. Each
// sample goes through pitch, oscillator, filters and envelope in that order. With wrap, samples
// past the end continue from the beginning; without it they are dropped.
void renderLayer(const SynthLayer& L, std::vector<float>& out, std::size_t start, std::uint32_t seed, int rate,
                 bool wrap, float gain) {
    if (out.empty() || rate <= 0) return;
    const auto& tab = tables();
    const std::size_t count = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(L.length * rate)));
    const double dt = 1.0 / rate;
    const double nyquist = 0.45 * rate;
    Rng rng(seed);

    // Pitch path: an exponential glide to a target, or a linear slide in Hz per second.
    double freq = L.pitch;
    // slideTo wins over slideRatio when both are set. Zero means no glide, and only then does the
    // linear slide apply.
    const double target = L.slideTo > 0 ? L.slideTo : (L.slideRatio > 0 ? L.pitch * L.slideRatio : 0.0);
    const double glideSeconds = L.slideTime > 0 ? L.slideTime : L.length;
    const auto glideSamples = static_cast<std::size_t>(std::max(1.0, glideSeconds * rate));
    // The factor applied per sample so that pitch moves by equal musical steps: from 400 to 800 Hz
    // over 48000 samples it is 2^(1/48000), which passes 566 Hz halfway.
    const double glideRatio = target > 0 ? std::pow(target / L.pitch, 1.0 / static_cast<double>(glideSamples)) : 1.0;
    const std::size_t stepSamples = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(L.stepTime * rate)));

    // Filters: two one-pole low-passes in a row (12 dB/octave) and a one-pole high-pass.
    const double lp0 = L.lowpass, lp1 = L.lowpassTo > 0 ? L.lowpassTo : L.lowpass;
    double lpA = 0, lpB = 0, hpState = 0, lpCoef = 1;
    const double hpCoef = L.highpass > 0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * L.highpass / rate) : 0.0;

    // A minimum of 1 ms keeps the envelope's division valid and avoids a jump from silence at the
    // start.
    const double attack = std::max(static_cast<double>(L.attack), 0.001);
    const double decay = L.decay;
    const double release = std::clamp(static_cast<double>(L.release), 0.002, static_cast<double>(L.length));
    const double relStart = L.length - release;
    const double sustain = L.sustain;
    const double vibDepth = L.vibratoDepth / 12.0;
    const double vibStep = L.vibratoRate * dt;
    double vibPhase = 0, vibFactor = 1;
    double phase = 0;
    const double timeStep = L.length / static_cast<double>(count - 1);
    // A percussive layer (no sustain) is silent once its decay is over: stop there.
    const double silentAfter = sustain <= 0.0 ? attack + decay : L.length;

    for (std::size_t i = 0; i < count; ++i) {
        double f = freq;
        if (!L.steps.empty()) {
            // Holds the last step once the list runs out. With 0.1 s steps at 48 kHz, sample 10000
            // falls in 10000 / 4800 = step 2, counting from 0.
            const std::size_t k = std::min(i / stepSamples, L.steps.size() - 1);
            f *= std::exp2(L.steps[k] / 12.0);
        }
        if (vibDepth > 0) {
            if ((i & 15) == 0) vibFactor = std::exp2(vibDepth * lookup(tab.sine, vibPhase));  // slow: every 16 samples is plenty
            f *= vibFactor;
            vibPhase += vibStep;
            if (vibPhase >= 1.0) vibPhase -= 1.0;
        }
        f = std::min(f, nyquist);
        const double pinc = f * dt;

        float v = 0.0f;
        switch (L.wave) {
            case Wave::Sine: v = lookup(tab.sine, phase); break;
            case Wave::Triangle: v = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0); break;
            case Wave::Square: v = lookup(tab.softSquare, phase); break;
            case Wave::Saw: v = static_cast<float>(2.0 * phase - 1.0 - polyBlep(phase, pinc)); break;
            case Wave::Noise: v = rng.next(); break;
        }
        if (L.noise > 0 && L.wave != Wave::Noise) v = v * (1.0f - L.noise) + rng.next() * L.noise;
        phase += pinc;
        if (phase >= 1.0) phase -= 1.0;  // pinc < 0.5, so one step back is enough

        if (lp0 > 0) {
            if ((i & 31) == 0) {
                const double u = static_cast<double>(i) / static_cast<double>(count);
                // Moves the cutoff exponentially over the layer: from 8000 to 500 Hz it is 2000 at
                // the middle. Recomputing every 32 samples saves costly calls, and sample 0 sets
                // the first coefficient.
                const double cut = std::min(lp0 * std::pow(lp1 / lp0, u), nyquist);
                lpCoef = 1.0 - std::exp(-2.0 * std::numbers::pi * cut / rate);
            }
            lpA += lpCoef * (v - lpA);
            lpB += lpCoef * (lpA - lpB);
            v = static_cast<float>(lpB);
        }
        if (hpCoef > 0) {
            hpState += hpCoef * (v - hpState);
            v = static_cast<float>(v - hpState);
        }

        // Envelope over the layer's own time, reaching exactly 0 on its last sample.
        const double te = static_cast<double>(i) * timeStep;
        if (te > silentAfter) break;
        double e;
        if (te < attack) e = te / attack;
        else if (te < attack + decay) {
            const double x = 1.0 - (te - attack) / decay;
            // The square makes the fall quick at first and slow near the sustain level: with
            // sustain 0.5, halfway through gives 0.5 + 0.5 × 0.25 = 0.625. A decay of zero never
            // reaches this division.
            e = sustain + (1.0 - sustain) * x * x;
        } else e = sustain;
        if (te > relStart) {
            const double r = std::max(0.0, (L.length - te) / release);
            // Multiplies whatever level the envelope has, so release can begin during the decay
            // without a jump. Halfway through, the factor is 0.25.
            e *= r * r;
        }
        if (i + 1 == count) e = 0.0;

        std::size_t idx = start + i;
        if (idx >= out.size()) {
            // Later indices only grow, so nothing after the first overrun would fit. With wrap,
            // the modulo also handles a start beyond the end and a tail longer than the buffer.
            if (!wrap) break;
            idx %= out.size();
        }
        out[idx] += static_cast<float>(v * e) * L.volume * gain;

        if (target > 0) {
            if (i < glideSamples) freq *= glideRatio;
        } else if (L.slide != 0) {
            freq = std::clamp(freq + L.slide * dt, 20.0, 20000.0);
        }
    }
}

void normalisePeak(std::vector<float>& samples, float peak) {
    float m = 0.0f;
    for (float s : samples) m = std::max(m, std::abs(s));
    if (m <= 0.0f) return;
    const float k = peak / m;
    for (float& s : samples) s *= k;
}

// Root mean square of the loudest stretch, from a running sum that adds the new square and drops
// the one leaving the window. The divisor is the full window even for short sounds, so they read
// low: 100 samples at 1 in a 4800-sample window give 0.144.
float loudestWindow(const std::vector<float>& s, int sampleRate, double seconds) {
    const auto w = std::max<std::size_t>(1, static_cast<std::size_t>(seconds * sampleRate));
    double sum = 0, best = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        sum += static_cast<double>(s[i]) * s[i];
        if (i >= w) sum -= static_cast<double>(s[i - w]) * s[i - w];
        best = std::max(best, sum);
    }
    return static_cast<float>(std::sqrt(std::max(best, 0.0) / static_cast<double>(w)));
}

ClipPtr synthesize(const SoundDefinition& def, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = def.name;
    clip->sampleRate = sampleRate;
    double total = 0;
    for (const auto& l : def.layers) total = std::max(total, static_cast<double>(l.delay) + l.length);
    if (total <= 0 || sampleRate <= 0) return clip;
    clip->samples.assign(static_cast<std::size_t>(std::ceil(total * sampleRate)) + 1, 0.0f);
    for (std::size_t k = 0; k < def.layers.size(); ++k) {
        const auto& l = def.layers[k];
        const auto start = static_cast<std::size_t>(std::lround(l.delay * sampleRate));
        // Each layer gets its own seed; with a shared one, plain noise layers would produce
        // identical samples instead of independent noise.
        renderLayer(l, clip->samples, start, def.seed + static_cast<std::uint32_t>(k) * 7919u, sampleRate, false);
    }
    const auto fade = static_cast<std::size_t>(std::lround(def.loopCrossfade * sampleRate));
    // The fade must be under half the buffer, so the tail being read and the head being written
    // don't overlap.
    if (fade > 0 && 2 * fade < clip->samples.size()) {
        // Equal-power cross-fade of the tail into the head: noise keeps its loudness through the seam.
        auto& s = clip->samples;
        const std::size_t keep = s.size() - fade;
        for (std::size_t i = 0; i < fade; ++i) {
            const double w = std::numbers::pi / 2 * static_cast<double>(i) / static_cast<double>(fade);
            // At i = 0 the head is wholly s[keep], the sample that used to follow s[keep - 1], so
            // the jump from the new end back to the start is continuous.
            s[i] = static_cast<float>(s[i] * std::sin(w) + s[keep + i] * std::cos(w));
        }
        s.resize(keep);
    } else if (fade > 0) {
        log::warning("audio: '", def.name, "': the loop cross-fade is longer than half the sound; not looped");
    }
    normalisePeak(clip->samples, kEffectPeak * def.volume);
    const float loud = loudestWindow(clip->samples, sampleRate);
    // At equal peaks a steady tone is far louder than a short click, so sustained sounds are
    // turned down further; this step never raises the level. Both limits scale with volume, and at
    // volume 0 the test fails before the division.
    if (loud > kEffectLoudness * def.volume) {
        const float k = kEffectLoudness * def.volume / loud;
        for (float& v : clip->samples) v *= k;
    }
    return clip;
}

}  // namespace engine
