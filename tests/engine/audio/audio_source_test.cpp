// Audio sources through the engine's mixer and the null device: what plays, overlaps, stops,
// and how fast; the source's settings reaching playing voices; the clip field by name.
#include "engine/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/headless/null_audio_device.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::AudioSource;
using engine::ClipPtr;

// A clip of one constant level: the output peak tells how many voices play and how loud.
ClipPtr flatClip(float seconds, float level = 0.2f, const char* name = "flat") {
    // The clip keeps its default sample rate and derives the sample count from it, so it lasts
    // `seconds` whatever that rate is. A fraction of a sample is cut off by the cast.
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(c->sampleRate)), level);
    return c;
}

class AudioSourceTest : public testing_support::EngineFixture {
protected:
    // Each call adds a new object to the world and the earlier ones stay there, so a test that
    // calls this in a loop has to stop a source before counting voices again. The default argument
    // is evaluated per call, which gives every source its own clip; passing nullptr makes a source
    // without one.
    AudioSource* source(ClipPtr clip = flatClip(1.f)) {
        auto* g = world().createObject("speaker");
        auto* s = g->addComponent<AudioSource>();
        s->setClip(std::move(clip));
        return s;
    }
    engine::AudioService& audio() { return engine::AudioService::of(world()); }
    engine::Mixer& mixer() { return audio().mixer(); }
    // The value comes from what the device last pulled, so a change to a source shows up here only
    // after frames() has run.
    float peak() { return audio().nullDevice()->lastPeak(); }
};

TEST_F(AudioSourceTest, EngineMixesThroughTheNullDeviceEachFrame) {
    ASSERT_NE(audio().nullDevice(), nullptr) << "tests run on the null device";
    AudioSource* s = source();
    s->play();
    // Three frames at 60 a second are 0.05 s: the source's time must read 0.05 and the device must
    // have pulled 3 × 735 = 2205 sample frames.
    frames(3);
    EXPECT_EQ(mixer().activeVoices(), 1);
    EXPECT_NEAR(peak(), 0.2f, 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 3.f / 60.f, 1e-3f);
    EXPECT_NEAR(static_cast<double>(audio().nullDevice()->framesPulled()), 3 * 44100.0 / 60.0, 1.0);
}

TEST_F(AudioSourceTest, PlayOnceOverlapsAndStopEndsEverything) {
    AudioSource* s = source();
    s->play();
    EXPECT_TRUE(s->playOneShot(flatClip(1.f), 1.f));
    EXPECT_TRUE(s->playOneShot(flatClip(1.f), 0.5f));
    frames(2);
    EXPECT_EQ(mixer().activeVoices(), 3);
    EXPECT_EQ(s->oneShotsPlaying(), 2);
    // The three voices simply add up: the main one at 0.2, a one-shot at volume 1 with 0.2 and one
    // at volume 0.5 with 0.1, which makes 0.5.
    EXPECT_NEAR(peak(), 0.2f + 0.2f + 0.1f, 1e-4f);

    s->play();  // a restart replaces the main voice only
    frames(1);
    EXPECT_EQ(mixer().activeVoices(), 3);

    // Unlike a restart or a change of clip, stop() also ends the one-shots, so the count drops
    // from three to zero.
    s->stop();
    frames(1);
    EXPECT_EQ(mixer().activeVoices(), 0);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_EQ(peak(), 0.f);
}

TEST_F(AudioSourceTest, PitchSetsTheSpeed) {
    struct Case {
        float pitch;
        float clipTimeAfterQuarterSecond;
        int framesToEnd;  // of a 0.5 s clip, at 60 frames a second
    };
    // At pitch 2, a quarter of a second covers 0.5 s of the clip, and a clip of 0.5 s is over
    // after 0.25 s, which is 15 frames. At pitch 0.5 the same clip needs a whole second, 60
    // frames.
    for (const Case c : {Case{1.f, 0.25f, 30}, Case{2.f, 0.5f, 15}, Case{0.5f, 0.125f, 60}}) {
        SCOPED_TRACE(c.pitch);
        // Two seconds are enough for the fastest case, which gets 0.5 s into the clip, so time()
        // is read while the voice still plays.
        AudioSource* s = source(flatClip(2.f));
        s->setPitch(c.pitch);
        s->play();
        frames(15);
        EXPECT_NEAR(s->time(), c.clipTimeAfterQuarterSecond, 2e-3f);
        s->stop();

        AudioSource* shortOne = source(flatClip(0.5f));
        shortOne->setPitch(c.pitch);
        shortOne->play();
        // The check stops one frame short of the end and then steps two frames across it, so
        // rounding at the exact end frame cannot decide the result.
        frames(c.framesToEnd - 1);
        EXPECT_TRUE(shortOne->isPlaying());
        frames(2);
        EXPECT_FALSE(shortOne->isPlaying()) << "a clip of 0.5 s lasts 0.5 s / pitch";
    }
}

TEST_F(AudioSourceTest, VolumePitchAndMuteReachEveryPlayingVoice) {
    AudioSource* s = source();
    s->setLoop(true);
    s->play();
    s->playOneShot(flatClip(1.f), 1.f);
    frames(1);
    // Two voices of 0.2 give 0.4. After setVolume(0.5f) the peak must be 0.2; if only the main
    // voice followed the source, it would be 0.3.
    EXPECT_NEAR(peak(), 0.4f, 1e-4f);
    s->setVolume(0.5f);
    frames(2);  // the mixer glides over a few milliseconds
    EXPECT_NEAR(peak(), 0.2f, 1e-4f);
    s->setMute(true);
    frames(2);
    EXPECT_NEAR(peak(), 0.f, 1e-6f);
    EXPECT_TRUE(s->isPlaying()) << "muted is not stopped";
    s->setMute(false);
    s->setPitch(2.f);
    // Six frames are 0.1 s, so at pitch 2 the running voice has to advance by 0.2 s. The start is
    // taken after the pitch change, so nothing played at the old speed enters the difference.
    const float before = s->time();
    frames(6);
    EXPECT_NEAR(s->time() - before, 0.2f, 2e-3f);
    // Unmuting brings back the volume of 0.5 set earlier, not full volume: two voices of 0.1 each.
    EXPECT_NEAR(peak(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsAndPlayOnAwakeStartsAgain) {
    // Both ways of switching a source off must behave alike, so each case supplies its own off and
    // on step and the body below is shared. The lambdas capture nothing, which lets them convert
    // to plain function pointers.
    struct Case {
        const char* name;
        void (*off)(AudioSource&);
        void (*on)(AudioSource&);
    };
    const Case cases[] = {
        {"component", [](AudioSource& s) { s.setEnabled(false); }, [](AudioSource& s) { s.setEnabled(true); }},
        {"object", [](AudioSource& s) { s.gameObject().setActive(false); },
         [](AudioSource& s) { s.gameObject().setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* s = source();
        // This flag is what the last step relies on: after c.on nothing calls play(), so only
        // play-on-awake can start the voice.
        s->playOnAwake = true;
        s->play();
        s->playOneShot(flatClip(1.f));
        c.off(*s);
        frames(1);
        EXPECT_EQ(mixer().activeVoices(), 0);
        // On an inactive source play() does nothing and playOneShot() reports the refusal by
        // returning false.
        s->play();
        EXPECT_FALSE(s->playOneShot(flatClip(1.f)));
        frames(1);
        EXPECT_EQ(mixer().activeVoices(), 0) << "an inactive source plays nothing";
        c.on(*s);
        frames(1);
        EXPECT_TRUE(s->isPlaying()) << "play-on-awake plays whenever the source comes back";
        // The source stays in the world, so its voice must end here or the next case would not
        // count zero voices.
        s->stop();
    }
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheMainVoiceOnly) {
    AudioSource* s = source();
    s->play();
    s->playOneShot(flatClip(1.f));
    // Setting the clip it already has must not interrupt the main voice. A different clip ends it
    // at once, before any frame runs, while the one-shot keeps its own clip and remains as the
    // single voice.
    s->setClip(s->clip());
    EXPECT_TRUE(s->isPlaying()) << "the same clip again changes nothing";
    s->setClip(flatClip(1.f, 0.1f));
    EXPECT_FALSE(s->isPlaying());
    frames(1);
    EXPECT_EQ(mixer().activeVoices(), 1);
}

TEST_F(AudioSourceTest, PausedEngineHoldsTheSound) {
    AudioSource* s = source();
    s->play();
    frames(2);
    const float at = s->time();
    engine_.setPaused(true);
    // Frames still run while the engine is paused, but the clip position holds and the device
    // receives silence.
    frames(5);
    EXPECT_FLOAT_EQ(s->time(), at);
    EXPECT_EQ(peak(), 0.f);
    engine_.setPaused(false);
    frames(2);
    EXPECT_GT(s->time(), at);
}

TEST_F(AudioSourceTest, RegisteredFieldsLoadClipsByNameAndShowRunTimeState) {
    const engine::TypeInfo* info = engine::TypeRegistry::global().find("AudioSource");
    ASSERT_NE(info, nullptr);
    AudioSource* s = source(nullptr);
    // The field takes a string and looks the clip up by name, so this needs a clip called "coin"
    // among the game's sounds.
    info->findField("clip")->set(*s, "coin", nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->name, "coin");
    EXPECT_GT(info->findField("length")->get(*s).get<float>(), 0.f);
    info->findField("volume")->set(*s, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);

    EXPECT_FALSE(info->findField("isPlaying")->get(*s).get<bool>());
    // Calls go by method name with a list of arguments, the same route for play() without any and
    // for playOneShot() with a clip name and a volume.
    engine::TypeRegistry::global().call(*s, "play", {});
    EXPECT_TRUE(info->findField("isPlaying")->get(*s).get<bool>());
    engine::TypeRegistry::global().call(*s, "playOneShot", {"pop", 0.5});
    EXPECT_EQ(s->oneShotsPlaying(), 1);

    // The capture starts only now, so the single line it holds belongs to the failed lookup below.
    engine::LogCapture log;
    // An unknown name clears the clip instead of keeping "coin", and is logged. A value of the
    // wrong type, such as the number 3, throws instead.
    info->findField("clip")->set(*s, "no-such-sound", nullptr);
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("no-such-sound"));
    EXPECT_THROW(info->findField("clip")->set(*s, 3, nullptr), engine::FieldError);
}

}  // namespace
