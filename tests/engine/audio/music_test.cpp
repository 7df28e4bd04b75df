/*
 * Follows a music track from its JSON text through parseMusicTrack() to the samples made by
 * renderMusic(). The tests check note names, bar lengths, chords and rests in the parsed notes,
 * then exact lengths and the loop seam in the rendered clip. Most tracks come from one helper with
 * a single channel, so a test states only the notes and, where it matters, the bars and
 * instrument. Faults are told apart by result: a bar of the wrong length only logs a line, while a
 * track that cannot play is also refused.
 */
#include "engine/audio/music.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace engine {
namespace {

using nlohmann::json;

// 120 bpm at 44100 Hz: a beat is exactly 22050 samples, which keeps the checks exact.
json track(const std::string& notes, int bars = 2, const json& instrument = {{"wave", "sine"}, {"release", 0.05}}) {
    // Four beats to a bar at half a second each make a bar 2 s long, so the default of two bars
    // gives 4 s.
    return {{"tempo", 120},
            {"beatsPerBar", 4},
            {"bars", bars},
            {"instruments", {{"lead", instrument}}},
            {"channels", {{{"instrument", "lead"}, {"notes", notes}}}}};
}

TEST(Music, NoteNamesGiveEqualTemperedPitches) {
    const std::vector<std::pair<const char*, float>> good = {
        {"A4", 440.0f}, {"A3", 220.0f}, {"C5", 523.2511f}, {"F#4", 369.9944f}, {"Bb3", 233.0819f}, {"C0", 16.3516f}};
    for (const auto& [name, hz] : good) EXPECT_NEAR(*noteFrequency(name), hz, 0.01f) << name;
    // A name needs a capital letter from A to G, an optional sharp or flat and a single-digit
    // octave with nothing after it; otherwise the result is empty.
    for (const char* bad : {"H4", "C", "C#", "C10", "c4", "", "A4x"}) EXPECT_FALSE(noteFrequency(bad)) << bad;
}

TEST(Music, ALoopIsExactlyItsBarsLongAndTailsWrapToTheStart) {
    LogCapture log;
    // The last note (beat 7, 0.45 s of sound and 0.3 s of release) runs 0.25 s past the end.
    const auto t = parseMusicTrack("song", track("R:4 | R:3 A4:1", 2, {{"wave", "sine"}, {"release", 0.3}}), "test");
    ASSERT_TRUE(t);
    EXPECT_TRUE(log.lines().empty());
    // Two bars of four beats at 0.5 s are 4 s; the release running past the end must not lengthen
    // the track.
    EXPECT_DOUBLE_EQ(t->lengthSeconds(), 4.0);
    const auto clip = renderMusic(*t);
    ASSERT_EQ(clip->samples.size(), 8u * 22050u);
    // Takes its limits in seconds and returns the loudest sample between them.
    auto peakBetween = [&](double from, double to) {
        float m = 0;
        for (auto i = static_cast<std::size_t>(from * 44100); i < static_cast<std::size_t>(to * 44100); ++i)
            m = std::max(m, std::abs(clip->samples[i]));
        return m;
    };
    EXPECT_GT(peakBetween(0.0, 0.1), 0.01f) << "the tail is folded onto the start";
    // The folded tail is over by 0.25 s and the note itself starts at beat 7, which is 3.5 s, so
    // everything between is a rest and must be exactly zero.
    EXPECT_EQ(peakBetween(0.26, 3.49), 0.0f);
    EXPECT_GT(peakBetween(3.9, 4.0), 0.01f);
    // Seamless: the jump from the last sample to the first is no bigger than a step inside.
    EXPECT_LT(std::abs(clip->samples.front() - clip->samples.back()), 0.02f);
}

TEST(Music, ShortPatternsRepeatToFillTheTrack) {
    const auto t = parseMusicTrack("song", track("C5:1 E5:1 G5:2"), "test");
    ASSERT_TRUE(t);
    // The pattern fills one bar of the two, so its three notes are repeated to make six and the
    // fourth starts at beat 4.
    ASSERT_EQ(t->channels[0].notes.size(), 6u);
    EXPECT_DOUBLE_EQ(t->channels[0].notes[3].startBeat, 4.0);
    const auto clip = renderMusic(*t);
    const std::size_t bar = 4 * 22050;
    // The bars match even at their first samples: the second opens with the tail of the first
    // bar's G5, and the first opens with the same tail folded over from the track's end. A step of
    // 97 checks samples across the whole bar without comparing all 88200.
    for (std::size_t i = 0; i < bar; i += 97) ASSERT_NEAR(clip->samples[i], clip->samples[i + bar], 1e-6) << i;
}

TEST(Music, ChordsRestsAndHitsBecomeNotes) {
    const auto t = parseMusicTrack("song", track("C4+E4+G4:2 R:1 x:1/2 x:0.5", 1, {{"wave", "noise"}, {"pitch", 100}}), "test");
    ASSERT_TRUE(t);
    const auto& n = t->channels[0].notes;
    // A chord is one note with three pitches and a rest only moves time on, which leaves three
    // notes. The first hit falls on beat 2 + 1 = 3, and "1/2" and "0.5" mean the same length.
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].pitches.size(), 3u);
    EXPECT_DOUBLE_EQ(n[1].startBeat, 3.0);
    EXPECT_DOUBLE_EQ(n[1].beats, 0.5);
    // A hit written as x names no pitch, so it takes the instrument's own, 100.
    EXPECT_FLOAT_EQ(n[1].pitches[0], 100.0f);
    const auto clip = renderMusic(*t);
    EXPECT_NEAR(*std::max_element(clip->samples.begin(), clip->samples.end()), kMusicPeak, 0.01f);
}

TEST(Music, BarsOfTheWrongLengthAreReported) {
    LogCapture log;
    const auto t = parseMusicTrack("song", track("C5:1 E5:1 G5:1 | C5:4"), "test");
    ASSERT_TRUE(t) << "a wrong bar is reported, not refused";
    EXPECT_EQ(log.count("bar 1 holds 3 beats"), 1);
}

TEST(Music, TracksThatCannotPlayAreRefusedWithALine) {
    // Each entry breaks one thing, so its refusal can be put down to that fault.
    const std::vector<std::pair<const char*, json>> bad = {
        {"unknown note", track("C5:1 Q5:3")},
        {"bad length", track("C5:zero")},
        {"tempo", {{"tempo", 5}, {"channels", {{{"instrument", {{"wave", "sine"}}}, {"notes", "C5:4"}}}}}},
        {"no channels", {{"tempo", 100}}},
        {"unknown instrument", {{"channels", {{{"instrument", "tuba"}, {"notes", "C5:4"}}}}}},
        {"bad instrument", track("C5:4", 1, {{"wave", "sine"}, {"gate", 2}})},
    };
    for (const auto& [label, j] : bad) {
        SCOPED_TRACE(label);
        LogCapture log;
        EXPECT_FALSE(parseMusicTrack("song", j, "music.json"));
        // The line has to name both the file and the track, so that whoever edits the music can
        // find the entry.
        EXPECT_GE(log.count("music.json 'song'"), 1);
    }
}

}  // namespace
}  // namespace engine
