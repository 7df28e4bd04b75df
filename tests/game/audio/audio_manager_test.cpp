// The sound-effect manager: sounds by tag with their rate limits, the warnings for missing
// tags and sources, fades on dedicated sources and of the background; the throw-away players;
// and the sound table every scene carries (data/templates/AudioManager.json).
#include "game/audio/audio_manager.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audio_service.hpp"
#include "engine/base/log.hpp"
#include "engine/platform/headless/null_audio_device.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/audio/auto_destroy_audio.hpp"
#include "game/game_types.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::AudioSource;
using engine::ClipPtr;

// Builds flat clips and a small world of audio sources, then checks what the sound-effect manager
// plays, drops, fades and logs. A test fills rows, hands them to makeManager, which runs one frame
// so that the table exists, and then calls the manager by tag. Results are read from three places:
// the "sound:" counters, the state of the sources, and the peak of the headless device, which is
// predictable because all samples of a clip share one level. The later tests load the template's
// real table instead of hand-made rows, through a fixture built on the first one.
ClipPtr flatClip(const char* name, float seconds = 0.5f, float level = 0.1f) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(c->sampleRate)), level);
    return c;
}

// Holds raw pointers to the three sources that makeManager creates. Each call replaces them, so
// they refer to the latest manager's objects.
class AudioManagerTest : public testing_support::EngineFixture {
protected:
    AudioManagerTest() { game::registerGameTypes(); }

    // A manager with its own source, a dedicated source for the row `dedicatedTag` and a
    // background track.
    AudioManager* makeManager(std::vector<AudioManager::Audio> audios, const char* dedicatedTag = nullptr) {
        auto* g = world().createObject("Sounds");
        // The manager's own source sits on the same object; the tests expect it as mainAudio,
        // shared by the rows without a source of their own.
        own = g->addComponent<AudioSource>();
        auto* loopObject = world().createObject("loop", &g->transform());
        dedicated = loopObject->addComponent<AudioSource>();
        auto* bgObject = world().createObject("Background", &g->transform());
        background = bgObject->addComponent<AudioSource>();
        // The track is 2 s of level 0.1 at volume 0.6, so while it plays it adds a steady 0.06 to
        // the mixed peak.
        background->setClip(flatClip("music", 2.f));
        background->setLoop(true);
        background->setVolume(0.6f);
        background->play();
        // Rows are given their source before they are moved into the manager, since the table is
        // built from them in the first frame.
        for (auto& a : audios)
            if (dedicatedTag && a.tag == dedicatedTag) a.audioSource = dedicated;
        auto* m = g->addComponent<AudioManager>();
        m->audios = std::move(audios);
        m->backgroundSound = background;
        frames(1);  // start(): the table is built
        return m;
    }
    // Names the clip after the tag. A `custom` tag makes the row use the timer of the row with
    // that tag instead of its own.
    AudioManager::Audio row(const char* tag, float minTime = 0, const char* custom = nullptr) {
        AudioManager::Audio a;
        a.tag = tag;
        a.clip = flatClip(tag);
        a.minTime = minTime;
        if (custom) {
            a.useCustomTime = true;
            a.customTagTime = custom;
        }
        return a;
    }
    // Counts only plays that were let through: a rate-limited or failed call leaves the counter as
    // it was.
    int played(const std::string& tag) { return world().counters().get("sound:" + tag); }
    // Frames until game time has reached `t` (frames are 1/60 s).
    void runUntil(float t) {
        while (world().time().time() + 1e-4f < t) frames(1);
    }

    AudioSource* own = nullptr;
    AudioSource* dedicated = nullptr;
    AudioSource* background = nullptr;
};

TEST_F(AudioManagerTest, PlaysByTagOnItsOwnSourceAndCountsEachPlay) {
    AudioManager* m = makeManager({row("pop"), row("plop")});
    EXPECT_EQ(AudioManager::instance.get(), m);
    EXPECT_EQ(m->mainAudio.get(), own);
    EXPECT_EQ(m->clipsTags, (std::vector<std::string>{"pop", "plop"}));
    m->PlayClip("pop", 1.f, 1.f);
    m->PlayClip("pop", 1.f, 1.f);
    m->PlayClip("plop", 0.5f, 1.5f);
    EXPECT_EQ(own->oneShotsPlaying(), 3) << "plays overlap";
    EXPECT_EQ(played("pop"), 2);
    EXPECT_EQ(played("plop"), 1);
    EXPECT_FLOAT_EQ(own->pitch(), 1.5f) << "a shared source keeps the last pitch for later plays";
    frames(1);
    // Flat clips add up sample by sample: background 0.06, two pops of 0.1 and a plop at half
    // volume 0.05 give 0.31.
    EXPECT_NEAR(engine::AudioService::of(world()).nullDevice()->lastPeak(), 0.6f * 0.1f + 0.1f + 0.1f + 0.05f, 1e-3f);
}

// Each case gets a fresh manager and a script of timed plays; a step tells whether the play at
// that moment must be let through.
TEST_F(AudioManagerTest, RateLimits) {
    struct Step {
        float at;  // game seconds
        const char* tag;
        bool plays;
    };
    struct Case {
        const char* name;
        std::vector<AudioManager::Audio> rows;
        std::vector<Step> steps;
    };
    // In the third case b stamps a's timer at 0.5, so a is held at 0.55 (0.05 s later) but free at
    // 0.7; that play holds b at 0.75 until 0.85. In the fourth, b at 0.6 is only 0.1 s after its
    // own play and needs 0.3, while 0.85 is 0.35 s after it.
    const Case cases[] = {
        {"own timer: 0.05 s apart plays once, 0.2 s after the first plays again",
         {row("coin", 0.1f)},
         {{0.2f, "coin", true}, {0.25f, "coin", false}, {0.4f, "coin", true}}},
        {"no limit without minTime", {row("pop")}, {{0.2f, "pop", true}, {0.2f, "pop", true}}},
        {"b on a's timer: b's plays hold a back, and a's own plays hold b back",
         {row("a", 0.1f), row("b", 0.1f, "a")},
         {{0.5f, "b", true}, {0.55f, "a", false}, {0.7f, "a", true}, {0.75f, "b", false}, {0.85f, "b", true}}},
        {"b on a's timer while a itself has no limit: a always plays",
         {row("a"), row("b", 0.3f, "a")},
         {{0.5f, "b", true}, {0.55f, "a", true}, {0.6f, "b", false}, {0.85f, "b", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioManager* m = makeManager(c.rows);
        // Game time runs on from case to case, so step times count from here. Even the first step
        // of each case lies further from the start than the row's minTime.
        const float base = world().time().time();
        for (const Step& s : c.steps) {
            runUntil(base + s.at);
            // The counters belong to the world and keep their values between cases (tag "a" occurs
            // in two of them), so only the difference tells whether this call played.
            const int before = played(s.tag);
            m->PlayClip(s.tag, 1.f, 1.f);
            EXPECT_EQ(played(s.tag) - before, s.plays ? 1 : 0) << s.tag << " at +" << s.at;
        }
        world().destroy(&m->gameObject());  // the next case's manager takes over
        // Lets the destruction take effect; a manager that starts while another is still the
        // instance removes its own object.
        frames(1);
    }
}

TEST_F(AudioManagerTest, TheFirstRateLimitedPlayNeedsMinTimeSinceTheStart) {
    // Timers start at 0, so a play within minTime of the game's start is dropped.
    AudioManager* m = makeManager({row("coin", 0.1f)});
    runUntil(0.05f);
    m->PlayClip("coin", 1.f, 1.f);
    EXPECT_EQ(played("coin"), 0);
    runUntil(0.12f);
    m->PlayClip("coin", 1.f, 1.f);
    EXPECT_EQ(played("coin"), 1);
    // timeElpse holds the game time of the last accepted play. runUntil can overshoot by up to one
    // frame, about 0.017 s, which the tolerance covers.
    EXPECT_NEAR(m->entry("coin")->timeElpse, 0.12f, 0.02f);
}

TEST_F(AudioManagerTest, MissingTagsAndSourcesAreReportedAndPlayNothing) {
    AudioManager* m = makeManager({row("pop")});
    struct Case {
        const char* call;
        void (*run)(AudioManager&);
        const char* warning;
    };
    // "nope" has no row at all, while "pop" has a row and a clip but no dedicated source, so the
    // two kinds of warning are told apart.
    const Case cases[] = {
        {"PlayClip", [](AudioManager& a) { a.PlayClip("nope", 1, 1); }, "Error clip no encontradonope"},
        {"PlayFadeAudio", [](AudioManager& a) { a.PlayFadeAudio("nope", 1, 0.5f, true); }, "Error clip no encontradonope"},
        {"PlayFadeAudio", [](AudioManager& a) { a.PlayFadeAudio("pop", 1, 0.5f, true); }, "Error se necesita un AudioSource"},
        {"StopAudioFade", [](AudioManager& a) { a.StopAudioFade("nope", 0.5f); }, "Error clip no encontradonope"},
        {"StopAudioFade", [](AudioManager& a) { a.StopAudioFade("pop", 0.5f); }, "Error se necesita un AudioSource"},
        {"ChangePitchSound", [](AudioManager& a) { a.ChangePitchSound("nope", 2); }, "Error clip no encontradonope"},
        {"ChangePitchSound", [](AudioManager& a) { a.ChangePitchSound("pop", 2); },
         "Se debe setear un audiosource para usar esta opcionpop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // A new capture for each case keeps earlier warnings out of the count, so exactly one line
        // must come from this call.
        engine::LogCapture log;
        c.run(*m);
        ASSERT_EQ(log.lines().size(), 1u) << c.call;
        EXPECT_NE(log.lines()[0].find(c.warning), std::string::npos) << log.lines()[0];
    }
    EXPECT_EQ(own->oneShotsPlaying(), 0);
    // The refused pitch change must not fall through to the shared source, where it would alter
    // every later one-shot.
    EXPECT_FLOAT_EQ(own->pitch(), 1.f);
    EXPECT_TRUE(world().counters().all().empty());
}

TEST_F(AudioManagerTest, FadesLoopsInAndOutOnTheirOwnSource) {
    AudioManager* m = makeManager({row("jet")}, "jet");

    m->PlayFadeAudio("jet", 0.5f, 0.5f, true);
    EXPECT_TRUE(dedicated->isPlaying());
    EXPECT_TRUE(dedicated->loop());
    EXPECT_EQ(played("jet"), 1);
    // 12 frames are 0.2 s of a 0.5 s fade, so the volume is on its way; 30 more make 0.7 s, past
    // the end.
    frames(12);
    EXPECT_GT(dedicated->volume(), 0.f);
    EXPECT_LT(dedicated->volume(), 0.5f);
    frames(30);
    EXPECT_FLOAT_EQ(dedicated->volume(), 0.5f);

    m->StopAudioFade("jet", 0.25f);
    // The fade-out takes 0.25 s, or 15 frames: after 6 it is under way, after 21 it has ended and
    // stopped the source.
    frames(6);
    EXPECT_TRUE(dedicated->isPlaying()) << "still fading";
    frames(15);
    EXPECT_FALSE(dedicated->isPlaying());
    EXPECT_FLOAT_EQ(dedicated->volume(), 0.f);

    m->PlayFadeAudio("jet", 1.f, 0.5f, true);  // a fade-in cancels a fade-out still running
    m->StopAudioFade("jet", 1.f);
    m->PlayFadeAudio("jet", 1.f, 0.2f, true);
    // 70 frames outlast the cancelled 1 s fade-out too. Had it kept running, it would have stopped
    // the source by now.
    frames(70);
    EXPECT_TRUE(dedicated->isPlaying());
    EXPECT_FLOAT_EQ(dedicated->volume(), 1.f);

    m->ChangePitchSound("jet", 1.25f);
    EXPECT_FLOAT_EQ(dedicated->pitch(), 1.25f);
}

TEST_F(AudioManagerTest, BackgroundFadesEndWhereTheLastCallSaid) {
    AudioManager* m = makeManager({});
    m->FadeBackground(0.15f, 0.5f);  // the light goes off...
    frames(6);
    m->FadeBackground(0.6f, 0.25f);  // ...and on again before the first fade is done
    // One second goes past the end of both fades, so a first fade still running would have pulled
    // the volume to 0.15.
    frames(60);
    EXPECT_FLOAT_EQ(background->volume(), 0.6f);
    m->ChangePitchBG(1.5f, 0.2f);
    frames(20);
    EXPECT_FLOAT_EQ(background->pitch(), 1.5f);
    EXPECT_TRUE(background->isPlaying());
}

TEST_F(AudioManagerTest, OneManagerPerSceneAndTheFirstRowOfATagWins) {
    engine::LogCapture log;
    AudioManager::Audio second = row("pop");
    // A different minTime marks the second row, so the entry found below shows which of the two
    // was kept.
    second.minTime = 5;
    AudioManager* m = makeManager({row("pop"), second});
    EXPECT_TRUE(log.contains("\"pop\" is listed twice"));
    EXPECT_EQ(m->clipsTags.size(), 1u);
    EXPECT_FLOAT_EQ(m->entry("pop")->minTime, 0.f);

    auto* other = world().createObject("Other Sounds");
    other->addComponent<AudioSource>();
    other->addComponent<AudioManager>();
    frames(1);
    EXPECT_EQ(AudioManager::instance.get(), m);
    EXPECT_EQ(world().find("Other Sounds"), nullptr) << "a later manager removes its own object";

    world().destroy(&m->gameObject());
    // Once the instance has been destroyed the static reference reads null, which leaves the place
    // free for another manager.
    frames(1);
    EXPECT_EQ(AudioManager::instance.get(), nullptr);
}

TEST_F(AudioManagerTest, AutoDestroyAudioPlaysOnAThrowAwayObjectThatGoesWhenDone) {
    auto* holder = world().createObject("Pickup");
    auto* a = holder->addComponent<AutoDestroyAudio>();
    a->audioClip = flatClip("chime", 0.1f);
    frames(1);
    // Copies of the references are taken now because `a` goes with its holder; a Ref reads null
    // once its object is destroyed.
    engine::Ref<engine::GameObject> thrown = a->gameObjectAudio;
    ASSERT_NE(thrown.get(), nullptr);
    EXPECT_EQ(thrown->name(), "chime");
    EXPECT_EQ(thrown->parent(), nullptr) << "at the root, so it outlives the holder";
    engine::Ref<AutoDestroyAudioObject> player = a->autoDestroyAudioObject;
    a->Play();
    world().destroy(holder);
    // The clip lasts 0.1 s, or 6 frames: after 3 it is still heard though the holder is gone,
    // after 9 it has ended.
    frames(3);
    ASSERT_NE(player.get(), nullptr);
    EXPECT_TRUE(player->isPlay);
    EXPECT_TRUE(player->audioSource->isPlaying());
    frames(6);
    EXPECT_EQ(thrown.get(), nullptr) << "gone once the clip has ended";

    // Without a clip the throw-away object is still created, under the name "none".
    auto* b = world().createObject("Other")->addComponent<AutoDestroyAudio>();
    frames(1);
    ASSERT_NE(b->gameObjectAudio.get(), nullptr);
    EXPECT_EQ(b->gameObjectAudio->name(), "none");
    b->destroy();
    frames(1);
    EXPECT_EQ(b->gameObjectAudio.get(), nullptr);
}

// ---------------------------------------------------------------- the scene's sound table

class SoundTableTest : public AudioManagerTest {
protected:
    // Instantiates the template and runs a frame so that the table is built. Load errors become
    // test failures; null comes back if no object was made, so callers must check it.
    AudioManager* loadTable() {
        std::vector<engine::LoadError> errors;
        engine::GameObject* g =
            engine::defaultSceneLoader().instantiateTemplate(world(), "AudioManager", nullptr, errors);
        for (const auto& e : errors) ADD_FAILURE() << e.text();
        if (!g) return nullptr;
        frames(1);
        return g->getComponent<AudioManager>();
    }
};

TEST_F(SoundTableTest, HasARowWithAClipForEverySoundOfTheGame) {
    // Capturing starts before the load, so warnings from loading and from building the table are
    // both seen.
    engine::LogCapture log;
    AudioManager* m = loadTable();
    ASSERT_NE(m, nullptr);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    std::set<std::string> tags;
    for (const auto& a : m->audios) {
        EXPECT_NE(a.clip, nullptr) << a.tag;
        tags.insert(a.tag);
    }
    // These two are music tracks, not effects, and need no row in the table.
    const std::set<std::string> music = {"home", "minigame"};
    for (const std::string& name : engine::AudioService::of(world()).clips().names()) {
        if (music.count(name)) continue;
        EXPECT_TRUE(tags.count(name)) << "no row for " << name;
    }
    for (const char* tag : {"clean", "jet", "sleep", "awake"})
        EXPECT_NE(m->entry(tag)->audioSource.get(), nullptr) << tag << " fades on a source of its own";
    for (const char* tag : {"coin", "collect", "drag", "touch"}) EXPECT_GT(m->entry(tag)->minTime, 0.f) << tag;
    ASSERT_NE(m->backgroundSound.get(), nullptr);
    EXPECT_TRUE(m->backgroundSound->isPlaying());
}

TEST_F(SoundTableTest, AShortSoundScriptMixesHeadless) {
    AudioManager* m = loadTable();
    ASSERT_NE(m, nullptr);
    auto& audio = engine::AudioService::of(world());
    // The fade is shorter than a frame, and a silenced loop still holds its voice, so later counts
    // start from one.
    m->FadeBackground(0.f, 0.01f);
    frames(10);  // past coin's rate limit, which counts from the start
    ASSERT_EQ(audio.mixer().activeVoices(), 1) << "only the (silenced) background";
    EXPECT_LT(audio.nullDevice()->lastPeak(), 1e-3f);

    m->PlayClip("coin", 1.f, 1.f);
    m->PlayClip("coin", 1.f, 1.f);  // rate-limited
    m->PlayClip("pop", 0.8f, 1.2f);
    m->PlayClip("buy", 1.f, 1.f);
    m->PlayFadeAudio("jet", 0.5f, 0.1f, true);
    frames(1);
    // Background, coin, pop, buy and jet make five; the second coin falls within the rate limit
    // and gets no voice.
    EXPECT_EQ(audio.mixer().activeVoices(), 5);
    EXPECT_GT(audio.nullDevice()->lastPeak(), 0.05f);
    EXPECT_LE(audio.nullDevice()->lastPeak(), 1.f);
    EXPECT_EQ(played("coin"), 1);
    EXPECT_EQ(played("pop"), 1);
    EXPECT_EQ(played("buy"), 1);
    EXPECT_EQ(played("jet"), 1);
    // 200 frames are over 3 s, enough for the one-shots to end; the background and the jet loop
    // remain.
    frames(200);
    EXPECT_EQ(audio.mixer().activeVoices(), 2) << "the effects have ended; the loops go on";
}

}  // namespace
