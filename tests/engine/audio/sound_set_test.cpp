// The game's own sound set in data/sounds and data/music: every tag the game plays exists,
// and every clip renders clean (finite, within its peak, silent at the ends, seamless loops).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/clip_library.hpp"
#include "engine/base/log.hpp"

namespace engine {
namespace {

ClipLibrary& library() {
    static ClipLibrary lib = [] {
        ClipLibrary l;
        LogCapture log;
        l.loadGameData(WOBBLE_DATA_DIR);
        EXPECT_TRUE(log.lines().empty()) << "the sound files load without a complaint: " << log.lines().front();
        return l;
    }();
    return lib;
}

std::vector<std::string> numbered(const std::string& prefix, int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

// Every tag the rooms, the pet and the minigames ask the sound-effect manager for, and the
// clips the minigames and the shell hold directly.
std::vector<std::string> gameTags() {
    std::vector<std::string> tags = {
        // plain tags
        "appear", "bite", "boing", "break", "buy", "cash", "chicken", "close-ui", "coin", "collect", "cut",
        "destroy", "disappear", "dizzy", "drag", "drink", "drop", "eating", "error", "explosion", "fall",
        "falling", "crumble", "rumble", "hit", "hit-prince", "hit-wood", "jump", "ObtainedCoin", "open-ui", "placeblock", "plop",
        "pop", "slurp", "throw", "touch", "unlock", "woodhit",
        // faded loops on dedicated sources
        "clean", "jet", "sleep", "awake",
        // built at run time
        "cleanMud", "cleanSoap", "cleanWater", "switch-on", "switch-off", "health-use", "energy-use", "max-use",
        // one-off pet animations play their own name
        "happy", "idle", "surprised",
        // bathroom, accessory shop and lumberjack extras
        "sponge", "waterdrops", "complete", "celebration", "place", "remove", "bounce", "snowhit",
        // clips held by minigames and the shell
        "unicorn-rise", "unicorn-dizzy", "point", "duck-throw", "tomato-new", "splash", "quack", "duck-fall",
        "win", "poof", "footstep", "dino-hit", "faint", "shield", "fuse", "click", "key-click", "panel-in",
        "panel-out", "whoosh"};
    for (auto&& group : {numbered("happy", 0, 3), numbered("wow", 1, 2), numbered("hit", 1, 5), numbered("pick", 1, 5),
                         numbered("hit-voice", 1, 3), numbered("hurt", 1, 3), numbered("bubble", 1, 8),
                         numbered("dino-hurt", 1, 3)})
        tags.insert(tags.end(), group.begin(), group.end());
    return tags;
}

const std::set<std::string> kMusic = {"home", "minigame"};
const std::set<std::string> kLoops = {"clean", "jet", "sleep", "fuse"};

float peakOf(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

// A loop is seamless when the jump from its last sample back to its first is no bigger than
// the jumps inside it.
void expectSeamless(const AudioClip& c) {
    float inside = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) inside = std::max(inside, std::abs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), inside) << c.name;
}

TEST(SoundSet, HoldsEveryTagTheGamePlays) {
    std::vector<std::string> missing;
    for (const auto& tag : gameTags())
        if (!library().contains(tag)) missing.push_back(tag);
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
    for (const auto& track : kMusic) EXPECT_TRUE(library().contains(track)) << track;
}

TEST(SoundSet, EveryEffectRendersCleanAndWithinItsPeak) {
    for (const auto& name : library().names()) {
        if (kMusic.count(name)) continue;
        SCOPED_TRACE(name);
        const ClipPtr c = library().get(name);
        ASSERT_NE(c, nullptr);
        ASSERT_FALSE(c->empty());
        EXPECT_EQ(c->sampleRate, kDefaultSampleRate);
        EXPECT_LE(c->length(), 3.0f) << "effects stay short";
        for (float s : c->samples) ASSERT_TRUE(std::isfinite(s));
        const float peak = peakOf(c->samples);
        EXPECT_LE(peak, kEffectPeak + 1e-6f);
        EXPECT_LE(loudestWindow(c->samples, c->sampleRate), kEffectLoudness + 1e-4f) << "no louder than the music by more than a little";
        EXPECT_GE(peak, 0.1f) << "too quiet to hear";
        if (kLoops.count(name)) {
            expectSeamless(*c);
        } else {
            EXPECT_LT(std::abs(c->samples.front()), 1e-3f) << "starts without a click";
            EXPECT_LT(std::abs(c->samples.back()), 1e-3f) << "ends without a click";
        }
    }
}

TEST(SoundSet, VariantsOfOneTagAreNotCopies) {
    for (const auto& group : {numbered("bubble", 1, 8), numbered("hit", 1, 5), numbered("pick", 1, 5), numbered("happy", 0, 3)}) {
        for (std::size_t i = 1; i < group.size(); ++i) {
            const auto a = library().get(group[i - 1]), b = library().get(group[i]);
            ASSERT_TRUE(a && b);
            EXPECT_NE(a->samples, b->samples) << group[i - 1] << " and " << group[i];
            EXPECT_NEAR(a->length(), b->length(), 0.05f) << "variants differ in pitch, not in shape";
        }
    }
}

class SoundSetMusic : public ::testing::TestWithParam<std::string> {};

TEST_P(SoundSetMusic, LoopsSeamlesslyAtItsExactLength) {
    const ClipPtr c = library().get(GetParam());
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->length(), 20.0f) << "long enough not to grate";
    for (float s : c->samples) ASSERT_TRUE(std::isfinite(s));
    EXPECT_NEAR(peakOf(c->samples), kMusicPeak, 1e-5f);
    expectSeamless(*c);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SoundSetMusic, ::testing::Values("home", "minigame"));

}  // namespace
}  // namespace engine
