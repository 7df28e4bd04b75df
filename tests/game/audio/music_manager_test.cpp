// The music player: one per run, surviving scene loads; music on or off remembered under
// "music_model_config"; fades that always end at the nominal volume; switching tracks.
#include "game/audio/music_manager.hpp"

#include <gtest/gtest.h>

#include "engine/base/log.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/game_types.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::AudioSource;
using engine::ClipPtr;

// Runs the music player against a source with flat clips and checks its state frame by frame.
// makePlayer builds the object, gives the source its clip and volume, adds the player and runs one
// frame; the tests then start, stop, fade and switch tracks. The player takes the source's clip as
// its default track and the source's volume as the nominal one, to which fades return. Whether
// music is on comes from the world's settings, so a stored value must be written before the player
// is made.
ClipPtr flatClip(const char* name, float seconds = 4.f) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(c->sampleRate)), 0.1f);
    return c;
}

class MusicManagerTest : public testing_support::EngineFixture {
protected:
    MusicManagerTest() { game::registerGameTypes(); }

    // The source is set up before the player is added, because the player already looks for it
    // during addComponent; the tracks follow before the first frame.
    MusicManager* makePlayer(bool playOnAwake = true) {
        auto* g = world().createObject("Music");
        source = g->addComponent<AudioSource>();
        source->setClip(defaultClip);
        source->setVolume(0.6f);
        source->playOnAwake = playOnAwake;
        auto* m = g->addComponent<MusicManager>();
        m->tracks = {home, minigame};
        frames(1);
        return m;
    }

    // Clips are compared by pointer, so each track needs a clip of its own even though the samples
    // are alike.
    ClipPtr defaultClip = flatClip("theme");
    ClipPtr home = flatClip("home");
    ClipPtr minigame = flatClip("minigame");
    AudioSource* source = nullptr;
};

TEST_F(MusicManagerTest, StartsAsTheOnlyPlayerAndSurvivesSceneLoads) {
    MusicManager* m = makePlayer();
    EXPECT_EQ(MusicManager::instance.get(), m);
    EXPECT_EQ(m->sound.get(), source);
    EXPECT_EQ(m->defaultTrack, defaultClip);
    EXPECT_FLOAT_EQ(m->volume, 0.6f);
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(m->isEnabled());
    EXPECT_EQ(m->gameObject().scene(), world().persistentScene());
    // The two listed tracks and the default one.
    EXPECT_EQ(m->totalTracks(), 3);

    auto* later = world().createObject("Music (next scene)");
    later->addComponent<AudioSource>();
    later->addComponent<MusicManager>();
    frames(1);
    EXPECT_EQ(MusicManager::instance.get(), m);
    EXPECT_EQ(world().find("Music (next scene)"), nullptr);
}

TEST_F(MusicManagerTest, StoredOffStartsSilentAndSwitchingOnStoresAndPlays) {
    world().settings().setInt("music_model_config", 0);
    MusicManager* m = makePlayer();
    EXPECT_FALSE(m->isEnabled());
    EXPECT_FALSE(source->isPlaying());

    m->enabled(true);
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(world().settings().getInt("music_model_config", -1), 1);
    EXPECT_TRUE(source->isPlaying());
    m->enabled(false);
    EXPECT_EQ(world().settings().getInt("music_model_config", -1), 0);
    EXPECT_FALSE(source->isPlaying());
    m->Play(0);
    EXPECT_FALSE(source->isPlaying()) << "music off stays off";
}

TEST_F(MusicManagerTest, FadesEndAtTheNominalVolume) {
    MusicManager* m = makePlayer();
    m->Stop(1.f);
    // 30 frames are half of the 1 s fade, so 0.6 has dropped to 0.3; after 62 the fade is over and
    // the source stopped.
    frames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->volume(), 0.3f, 0.02f);
    frames(32);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.6f) << "back at the nominal volume, ready for the next Play";

    m->Play(0.5f);
    EXPECT_TRUE(source->isPlaying());
    // 15 frames are half of the 0.5 s fade-in, so the volume is again near 0.3.
    frames(15);
    EXPECT_NEAR(source->volume(), 0.3f, 0.03f);
    frames(20);
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);

    // Changes the nominal volume, so the interrupted fade below must end at 0.4 and not at the 0.6
    // set on the source.
    m->setVolume(0.4f);
    m->Stop(0.25f);
    // 8 of the fade-out's 15 frames have passed, so Play finds the source still playing at a
    // reduced volume.
    frames(8);
    m->Play(0.25f);  // music on again while it is still fading out
    frames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
}

TEST_F(MusicManagerTest, PlayAndStopOnlyActWhenTheyChangeSomething) {
    MusicManager* m = makePlayer();
    frames(30);
    // A restart would set the position back towards 0, so a later position proves that playback
    // went on.
    const float at = source->time();
    m->Play(0.5f);
    frames(1);
    EXPECT_GT(source->time(), at) << "already playing: no restart";
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);

    m->Stop(0);
    EXPECT_FALSE(source->isPlaying());
    m->Stop(1.f);
    // Long enough for a 1 s fade to run its course, had the second Stop started one on the silent
    // source.
    frames(70);
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(MusicManagerTest, SwitchesTracksAndFallsBackToTheDefault) {
    MusicManager* m = makePlayer();
    m->playTrack(1, 0);
    EXPECT_EQ(source->clip(), minigame);
    EXPECT_TRUE(source->isPlaying()) << "a new clip stops the old one, so the new one starts";
    m->playTrack(2, 0);  // tracks.size(): the default track
    EXPECT_EQ(source->clip(), defaultClip);
    EXPECT_TRUE(source->isPlaying());
    m->playTrack(-1, 0);
    EXPECT_EQ(source->clip(), defaultClip);
    m->mute(true);
    EXPECT_TRUE(source->mute());
}

TEST_F(MusicManagerTest, APlayerWithoutASourceSaysSoAndGetsOne) {
    engine::LogCapture log;
    auto* g = world().createObject("Bare");
    auto* m = g->addComponent<MusicManager>();
    // No frame has run yet: the missing source is reported and added within addComponent itself.
    EXPECT_TRUE(log.contains("Require a AudioSource component"));
    ASSERT_NE(m->sound.get(), nullptr);
    EXPECT_EQ(m->defaultTrack, nullptr);
    m->Play(0);
    m->Stop(0.5f);
    // Goes past the 0.5 s of the fade, so Play and Stop are carried through to the end with no
    // clip set.
    frames(40);
}

}  // namespace
