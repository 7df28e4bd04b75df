/*
 * Turns a JSON track into a looping clip in two stages. Parsing validates the header, then builds
 * the named instruments, then reads each channel's note text into timed notes and repeats them to
 * fill the track; instruments come first because channels copy them by name. Rendering adds one
 * synth layer per pitch into a buffer sized to the loop and scales the sum at the end. Time stays
 * in beats until rendering, where tempo and sample rate turn it into sample positions.
 */
#include "engine/audio/music.hpp"

#include <cmath>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

// Accepts a plain number or a fraction: "3/2" gives 1.5. std::stod stops quietly at the first
// character it can't use, so the consumed count is compared with the text's length; without that,
// "1x" would pass as 1.
std::optional<double> parseBeats(const std::string& s) {
    try {
        std::size_t used = 0;
        if (auto slash = s.find('/'); slash != std::string::npos) {
            const double a = std::stod(s.substr(0, slash), &used);
            if (used != slash) return std::nullopt;
            const std::string rest = s.substr(slash + 1);
            const double b = std::stod(rest, &used);
            if (used != rest.size() || b <= 0) return std::nullopt;
            return a / b;
        }
        const double v = std::stod(s, &used);
        if (used != s.size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Instruments are synth layers plus a gate; a channel may name one or describe its own.
std::optional<MusicChannel> parseInstrument(const json& j, const std::string& where) {
    if (!j.is_object()) {
        log::warning("audio: ", where, ": an instrument must be an object");
        return std::nullopt;
    }
    json layer = j;
    MusicChannel ch;
    if (auto g = j.find("gate"); g != j.end()) {
        if (!g->is_number() || g->get<double>() <= 0 || g->get<double>() > 1) {
            log::warning("audio: ", where, ": 'gate' must be in (0, 1]");
            return std::nullopt;
        }
        ch.gate = g->get<float>();
        // The key must go before the synth parser sees the object, as it would log 'gate' as an
        // unknown key; hence the edited copy of the const input.
        layer.erase("gate");
    }
    auto l = parseSynthLayer(layer, SynthLayer{}, where);
    if (!l) return std::nullopt;
    ch.instrument = *l;
    return ch;
}

}  // namespace

std::size_t MusicTrack::lengthFrames(int sampleRate) const {
    return static_cast<std::size_t>(std::llround(lengthSeconds() * sampleRate));
}

// Counts semitones from A4; the table holds each letter's offset from the A of its own octave.
// "Bb3" gives 2 - 1 - 12 = -11, so 440 × 2^(-11/12), about 233.1 Hz.
std::optional<float> noteFrequency(const std::string& name) {
    static const std::map<char, int> kSemis = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                               {'G', -2}, {'A', 0},  {'B', 2}};
    if (name.size() < 2) return std::nullopt;
    auto it = kSemis.find(name[0]);
    if (it == kSemis.end()) return std::nullopt;
    int semi = it->second;
    std::size_t i = 1;
    if (name[i] == '#') { ++semi; ++i; }
    else if (name[i] == 'b') { --semi; ++i; }
    // The length test has to come first: for "C#" the index already equals the size, and the test
    // fails the name before an octave digit is looked for. It also rejects trailing characters.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    const int octave = name[i] - '0';
    return static_cast<float>(440.0 * std::exp2((semi + 12 * (octave - 4)) / 12.0));
}

std::optional<MusicTrack> parseMusicTrack(const std::string& name, const json& j, const std::string& where) {
    const std::string here = where + " '" + name + "'";
    auto bad = [&](const std::string& why) -> std::optional<MusicTrack> {
        log::warning("audio: ", here, ": ", why);
        return std::nullopt;
    };
    if (!j.is_object()) return bad("a track must be an object");
    MusicTrack t;
    t.name = name;
    try {
        t.tempo = j.value("tempo", t.tempo);
        t.beatsPerBar = j.value("beatsPerBar", t.beatsPerBar);
        t.bars = j.value("bars", t.bars);
        t.volume = j.value("volume", t.volume);
    } catch (const json::exception&) {
        return bad("'tempo', 'beatsPerBar', 'bars' and 'volume' must be numbers");
    }
    if (!(t.tempo >= 30 && t.tempo <= 300)) return bad("'tempo' must be 30..300");
    if (t.beatsPerBar < 1 || t.beatsPerBar > 16) return bad("'beatsPerBar' must be 1..16");
    if (t.bars < 1 || t.bars > 256) return bad("'bars' must be 1..256");
    if (!(t.volume >= 0 && t.volume <= 1)) return bad("'volume' must be 0..1");
    // Each field can be in range and the loop still huge: 256 bars of 16 beats at tempo 30 last
    // 8192 s. The tempo check has to run earlier, since the length divides by it.
    if (t.lengthSeconds() > 600) return bad("a loop longer than 10 minutes");

    std::map<std::string, MusicChannel> instruments;
    if (auto ins = j.find("instruments"); ins != j.end()) {
        if (!ins->is_object()) return bad("'instruments' must be an object");
        for (auto it = ins->begin(); it != ins->end(); ++it) {
            auto ch = parseInstrument(it.value(), here + " instrument '" + it.key() + "'");
            if (!ch) return std::nullopt;
            instruments[it.key()] = *ch;
        }
    }

    auto chs = j.find("channels");
    if (chs == j.end() || !chs->is_array() || chs->empty()) return bad("'channels' must be a non-empty array");
    const double total = t.lengthBeats();
    for (std::size_t c = 0; c < chs->size(); ++c) {
        const json& cj = (*chs)[c];
        const std::string chWhere = here + " channel " + std::to_string(c);
        if (!cj.is_object()) return bad("channel " + std::to_string(c) + " must be an object");
        std::optional<MusicChannel> ch;
        auto ins = cj.find("instrument");
        if (ins != cj.end() && ins->is_string()) {
            auto found = instruments.find(ins->get<std::string>());
            if (found == instruments.end()) return bad("unknown instrument '" + ins->get<std::string>() + "'");
            // A copy, so the volume and notes set below stay with this channel and several
            // channels can share one instrument.
            ch = found->second;
        } else if (ins != cj.end()) {
            ch = parseInstrument(*ins, chWhere);
        }
        if (!ch) return bad("channel " + std::to_string(c) + " needs an instrument");
        float accent = 0, transpose = 0;
        try {
            ch->volume = cj.value("volume", 1.0f);
            accent = cj.value("accent", 0.0f);
            transpose = cj.value("transpose", 0.0f);
        } catch (const json::exception&) {
            return bad("channel " + std::to_string(c) + ": 'volume', 'accent' and 'transpose' must be numbers");
        }
        if (!(ch->volume >= 0 && ch->volume <= 4) || !(accent >= 0 && accent <= 1) || std::abs(transpose) > 36)
            return bad("channel " + std::to_string(c) + ": volume, accent or transpose out of range");
        auto notes = cj.find("notes");
        if (notes == cj.end() || !notes->is_string()) return bad("channel " + std::to_string(c) + " needs \"notes\"");

        // One pass over the pattern: tokens "C5:1", "C4+E4+G4:2", "R:1" (rest), "x:0.5" (a hit
        // at the instrument's own pitch); "|" marks bars so their lengths can be checked.
        std::vector<MusicNote> pattern;
        std::istringstream in(notes->get<std::string>());
        std::string tok;
        double beat = 0, barStart = 0;
        int bar = 1;
        const float shift = static_cast<float>(std::exp2(transpose / 12.0));
        // Compares with a small tolerance because fractions such as 1/3 don't add up exactly. It
        // only logs: no beat is padded or dropped, so after a short bar the following notes simply
        // arrive early.
        auto checkBar = [&] {
            if (std::abs(beat - barStart - t.beatsPerBar) > 1e-6)
                log::warning("audio: ", chWhere, ": bar ", bar, " holds ", beat - barStart, " beats, not ", t.beatsPerBar);
            barStart = beat;
            ++bar;
        };
        while (in >> tok) {
            if (tok == "|") {
                checkBar();
                continue;
            }
            std::string head = tok;
            double beats = 1;
            if (auto colon = tok.find(':'); colon != std::string::npos) {
                head = tok.substr(0, colon);
                auto b = parseBeats(tok.substr(colon + 1));
                if (!b || *b <= 0 || *b > 64) return bad("channel " + std::to_string(c) + ": bad length in '" + tok + "'");
                beats = *b;
            }
            if (head != "R") {
                MusicNote n;
                n.startBeat = beat;
                n.beats = beats;
                if (head == "x") {
                    n.pitches.push_back(ch->instrument.pitch);
                } else {
                    std::istringstream chord(head);
                    std::string part;
                    while (std::getline(chord, part, '+')) {
                        auto f = noteFrequency(part);
                        if (!f) return bad("channel " + std::to_string(c) + ": unknown note '" + part + "'");
                        n.pitches.push_back(std::min(*f * shift, 20000.0f));
                    }
                }
                pattern.push_back(std::move(n));
            }
            beat += beats;
        }
        if (beat - barStart > 1e-6) checkBar();
        // Also protects the repetition below, which steps by this length and would never end with
        // a step of zero.
        if (beat <= 0) return bad("channel " + std::to_string(c) + " has no notes");
        if (beat > total + 1e-6) log::warning("audio: ", chWhere, ": ", beat, " beats are cut to the track's ", total);

        // A short pattern repeats until the track is full.
        for (double offset = 0; offset < total - 1e-9; offset += beat) {
            for (const auto& n : pattern) {
                MusicNote copy = n;
                copy.startBeat += offset;
                // Notes are in start order, so the first one at or past the end finishes this
                // copy. A note that starts in time keeps its full length, and rendering folds the
                // excess onto the loop's start.
                if (copy.startBeat >= total - 1e-9) break;
                // Rounding can put a bar's first beat just under the bar's end, such as 3.9999999
                // of 4, so both edges count as the downbeat. With accent 0.3 a downbeat gets
                // velocity 1 and other notes 0.7.
                const double inBar = std::fmod(copy.startBeat, t.beatsPerBar);
                copy.velocity = (inBar < 1e-6 || inBar > t.beatsPerBar - 1e-6) ? 1.0f : 1.0f - accent;
                ch->notes.push_back(std::move(copy));
            }
        }
        t.channels.push_back(std::move(*ch));
    }
    return t;
}

ClipPtr renderMusic(const MusicTrack& track, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = track.name;
    clip->sampleRate = sampleRate;
    const std::size_t frames = track.lengthFrames(sampleRate);
    if (frames == 0) return clip;
    clip->samples.assign(frames, 0.0f);
    const double secondsPerBeat = 60.0 / track.tempo;
    std::uint32_t seed = seedFromName(track.name);
    for (const auto& ch : track.channels) {
        for (const auto& n : ch.notes) {
            SynthLayer layer = ch.instrument;
            // Sounding part plus release: a one-beat note at tempo 120 with gate 0.9 and release
            // 0.1 lasts 0.5 × 0.9 + 0.1 = 0.55 s. The tail may overlap the next note; the buffer
            // sums them.
            layer.length = static_cast<float>(n.beats * secondsPerBeat * ch.gate) + layer.release;
            const auto start = static_cast<std::size_t>(std::llround(n.startBeat * secondsPerBeat * sampleRate));
            for (float p : n.pitches) {
                layer.pitch = p;
                // Steps the seed for each pitch so that repeated noise hits differ, while the same
                // track still renders the same way. Adding a note shifts the seeds of those after
                // it.
                seed = seed * 1664525u + 1013904223u;
                renderLayer(layer, clip->samples, start, seed, sampleRate, true, ch.volume * n.velocity);
            }
        }
    }
    // Scaling waits until all notes are summed, since overlaps affect the peak. Channel volumes
    // therefore only balance channels against each other: a lone channel sounds the same at volume
    // 1 and 4.
    normalisePeak(clip->samples, kMusicPeak * track.volume);
    return clip;
}

}  // namespace engine
