// The data-made video: keyframes and their errors, the intro clip, and the player's prepare,
// play, end and loop, and its picture on screen.
#include "engine/anim/video_player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/base/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/screen.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::VideoPlayer;

// Every load error becomes a test failure of its own, but the run goes on and the clip is returned
// as it is. Callers that look inside it check for null first.
std::shared_ptr<const engine::VideoClip> parse(const char* json) {
    engine::VideoLoadResult r = engine::parseVideoClip(json, "test.json");
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    return r.clip;
}

// Unlike a rig key, a video key's ease shapes the stretch that leads up to it: "in" stands on the
// key at 3 and bends the way from 2 to 3. At 2.5 the scale is 1 + 0.5 squared = 1.25, where a
// straight line would give 1.5.
TEST(VideoClip, KeysHoldAtTheEndsAndEaseBetween) {
    auto clip = parse(R"({"layers": [{"sprite": "fx/star", "keys": [
        {"t": 1, "position": [0, 0]},
        {"t": 2, "position": [10, 4], "alpha": 0.5},
        {"t": 3, "scale": 2, "ease": "in"}]}]})");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length, 3.f) << "the last key, when no length is given";
    const engine::VideoLayer& l = clip->layers[0];
    struct Case {
        float t;
        engine::Vec2 position;
        float scale, alpha;
    };
    // Time 0 lies before the first key at 1 and takes its values; time 9 lies past the last and
    // keeps that one's. The last key names only a scale, so position (10, 4) and alpha 0.5 carry
    // over from the key at 2.
    for (const Case c : {Case{0.f, {0, 0}, 1, 1}, Case{1.5f, {5, 2}, 1, 0.75f}, Case{2.f, {10, 4}, 1, 0.5f},
                         Case{2.5f, {10, 4}, 1.25f, 0.5f}, Case{9.f, {10, 4}, 2, 0.5f}}) {
        SCOPED_TRACE(c.t);
        const engine::VideoPlacement p = l.at(c.t);
        EXPECT_NEAR(p.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(p.scale.x, c.scale, 1e-5f) << "a key keeps what it leaves out; \"in\" eases quadratically";
        EXPECT_NEAR(p.alpha, c.alpha, 1e-5f);
    }
    // A curve may swing about on the way but must land on 1, or the layer would jump when the key
    // is reached.
    EXPECT_NEAR(engine::videoEase(engine::VideoEase::OutBounce, 1.f), 1.f, 1e-5f);
    EXPECT_GT(engine::videoEase(engine::VideoEase::OutBack, 0.8f), 1.f) << "overshoots";
}

TEST(VideoClip, BadDataIsRefusedWithEveryProblemNamed) {
    // The problem text is only a part of the expected message, so wording around it can change
    // without breaking the table.
    struct Case {
        const char* json;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"layers": [{"sprite": "a", "text": "b"}]})", "layer 0: a layer is exactly one of"},
        {R"({"layers": [{"sprite": "a", "keys": [{"t": 2}, {"t": 1}]}]})", "layer 0: key 1: t: keys must be in time order"},
        {R"({"layers": [{"sprite": "a", "keys": [{"t": 1, "ease": "wobbly"}]}]})", "unknown curve \"wobbly\""},
        {R"({"layers": [{"sprite": "a", "keys": [{"t": 1, "colour": 1}]}]})", "unknown key \"colour\""},
        {R"({"layers": [{"rig": "pet", "keys": [{"t": 1}]}]})", "a rig layer needs a list"},
        {R"({"layers": [{"sprite": "a"}]})", "the clip lasts no time"},
        {R"({"layers": [{"text": "x", "fontSize": 2000, "keys": [{"t": 1}]}]})", "fontSize"},
        {R"({"background": "blue", "layers": []})", "background"},
        {R"([1, 2])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::VideoLoadResult r = engine::parseVideoClip(c.json, "bad.json");
        EXPECT_EQ(r.clip, nullptr);
        ASSERT_FALSE(r.errors.empty());
        // One input may raise several errors, so all of them are searched and not just the first.
        // Any error must also leave the clip null, as checked above.
        bool found = false;
        for (const auto& e : r.errors) found = found || e.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << r.errors.front();
    }
}

TEST(VideoClip, TheIntroLoadsAndUnsafeNamesDoNot) {
    engine::LogCapture log;
    auto intro = engine::loadVideoClip("intro");
    ASSERT_NE(intro, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    // Loading without any log line matters too: a clip that loads but complains would fail here.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_GE(intro->length, 4.f);
    EXPECT_LE(intro->length, 6.25f) << "over before the home scene starts loading";
    int rigs = 0, texts = 0;
    // Counted rather than looked up by index, so layers can be added or reordered as long as there
    // is one rig and one "Wobble" title.
    for (const auto& l : intro->layers) {
        rigs += l.kind == engine::VideoLayer::Kind::Rig;
        texts += l.kind == engine::VideoLayer::Kind::Text && l.text == "Wobble";
    }
    EXPECT_EQ(rigs, 1) << "the pet";
    EXPECT_EQ(texts, 1) << "the title";
    for (const char* name : {"../scenes/index", "/etc/passwd", "no-such-video"}) {
        // Cleared for each name, so every refusal has to write exactly one line of its own.
        log.clear();
        EXPECT_EQ(engine::loadVideoClip(name), nullptr) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

// Supplies a player whose ends are counted in the fixture. The default clip has no layers and
// lasts half a second, or 30 frames, which is enough to test timing without drawing.
class VideoPlayerTest : public testing_support::EngineFixture {
protected:
    VideoPlayer* player(const char* json = R"({"length": 0.5, "layers": []})") {
        auto* g = world().createObject("Video");
        auto* v = g->addComponent<VideoPlayer>();
        v->setClipData(parse(json));
        v->endReached.add(std::function<void(VideoPlayer&)>([this](VideoPlayer&) { ++ends; }));
        return v;
    }
    int ends = 0;
};

TEST_F(VideoPlayerTest, PreparesPlaysAndTellsWhenItEnds) {
    auto* g = world().createObject("Intro");
    auto* v = g->addComponent<VideoPlayer>();
    // Setting the name loads nothing: the player stays unprepared, with length 0, until prepare()
    // is called.
    v->clip = "intro";
    EXPECT_FALSE(v->isPrepared());
    EXPECT_FLOAT_EQ(v->length(), 0.f);
    v->prepare();
    ASSERT_TRUE(v->isPrepared());
    EXPECT_FALSE(v->isPlaying());
    v->endReached.add(std::function<void(VideoPlayer&)>([this](VideoPlayer& p) {
        ++ends;
        // The player must have stopped before it tells its listeners, so that a callback sees the
        // final state.
        EXPECT_FALSE(p.isPlaying());
    }));
    v->play();
    EXPECT_TRUE(v->isPlaying());
    // The small subtraction keeps float noise from adding a frame: a product of 300.00002 would
    // round up to 301, but with it the result is 300.
    const int endFrame = static_cast<int>(std::ceil(v->length() * 60.f - 1e-3f));
    frames(endFrame - 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(v->isPlaying());
    // One frame would reach the end by the sum; the second allows for rounding in the added-up
    // time.
    frames(2);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(v->isPlaying());
    EXPECT_FLOAT_EQ(v->time(), v->length()) << "holds its last picture";
    frames(30);
    EXPECT_EQ(ends, 1) << "once";
}

TEST_F(VideoPlayerTest, LoopsPausesAndStops) {
    VideoPlayer* v = player();
    v->loop = true;
    v->play();
    // Two loops take 60 frames, and one more covers rounding in the added-up time. The third end
    // is still far off.
    frames(61);
    EXPECT_EQ(ends, 2) << "at every loop";
    EXPECT_TRUE(v->isPlaying());
    v->pause();
    // Pausing keeps the time where it stands, whereas stop() below also winds it back to 0.
    const float at = v->time();
    frames(10);
    EXPECT_FLOAT_EQ(v->time(), at);
    v->stop();
    EXPECT_FLOAT_EQ(v->time(), 0.f);
    EXPECT_FALSE(v->isPlaying());
}

TEST_F(VideoPlayerTest, AClipThatCannotLoadNeverPrepares) {
    engine::LogCapture log;
    auto* v = world().createObject("Broken")->addComponent<VideoPlayer>();
    v->clip = "no-such-video";
    v->prepare();
    // play() without a loaded clip must do nothing instead of marking the player as running.
    v->play();
    EXPECT_FALSE(v->isPrepared());
    EXPECT_FALSE(v->isPlaying());
    // No check follows because running the frames is the check: the update and drawing have to
    // cope with a player that has no clip.
    frames(2);
}

TEST_F(VideoPlayerTest, DrawsItsPictureAmongTheSprites) {
    engine::Screen::of(world()).setSize(100, 50);
    auto* cam = world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    auto* camera = cam->addComponent<engine::Camera>();
    // Half a unit of height over 50 pixels makes 100 pixels per unit. The clip of 0.5 by 0.5 thus
    // covers x from 25 to 75, with pixel 50 inside it and pixel 10 outside.
    camera->orthographicSize = 0.25f;
    camera->backgroundColor = engine::Color(0, 0, 0);
    auto& render = engine::RenderService::of(world());

    auto* v = world().createObject("Video")->addComponent<VideoPlayer>();
    frames(1);
    EXPECT_EQ(render.capture().atScreen(50, 25), (engine::Rgba8{0, 0, 0, 255})) << "nothing before it is prepared";
    v->setClipData(parse(R"({"size": [0.5, 0.5], "background": [1, 0, 0, 1], "length": 1,
                           "layers": [{"text": "W", "fontSize": 40, "color": [0, 1, 0, 1],
                                       "keys": [{"t": 0, "alpha": 0}, {"t": 1, "alpha": 1}]}]})"));
    frames(1);
    // Shown without play(): the clip stands at time 0, where the text's alpha is 0, so the centre
    // is pure background red.
    EXPECT_EQ(render.capture().atScreen(50, 25), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(render.capture().atScreen(10, 25), (engine::Rgba8{0, 0, 0, 255})) << "only its own size";
    const auto bounds = v->bounds();
    // Extents are half sizes, so a width of 0.5 gives 0.25.
    EXPECT_NEAR(bounds.extents.x, 0.25f, 1e-5f);

    v->play();
    // One frame past the clip's single second, so the player holds its last picture, with the text
    // at full alpha.
    frames(61);
    int green = 0;
    // Scans the middle 40 by 40 pixels instead of one point, as the letter's exact shape is not
    // known here. The red background has no green, so only text can pass 200, and a count of 20
    // tolerates thin strokes.
    for (int x = 30; x < 70; ++x)
        for (int y = 5; y < 45; ++y) green += render.capture().atScreen(x, y).g > 200;
    EXPECT_GT(green, 20) << "the text shows once its alpha is up";
}

}  // namespace
