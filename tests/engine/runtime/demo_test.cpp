// The programmer's demo scene (data/scenes/Demo.json) loads, draws the cooked art it names, and its
// spinning coin turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_loader.hpp"
#include "support/engine_fixture.hpp"

namespace {

class DemoTest : public testing_support::EngineFixture {};

TEST_F(DemoTest, EverySpriteIsInTheAtlasAndTheCoinTurns) {
    auto& render = engine::RenderService::of(world());
    if (render.textures().atlasSpriteCount() == 0) GTEST_SKIP() << "no cooked atlas in this build";
    engine::LogCapture log;
    // Loaded as `wobble --demo` loads it: through the scene manager, which wakes the objects only
    // once every field is set.
    world().scenes().registerScene("Demo", [](engine::World& w, engine::Scene&, std::string& error) {
        std::vector<engine::LoadError> errors;
        const bool ok = engine::defaultSceneLoader().loadSceneFile(w, "Demo", errors);
        for (const engine::LoadError& e : errors) error += e.text() + "\n";
        return ok;
    });
    ASSERT_TRUE(world().scenes().loadSceneNow("Demo")) << world().scenes().lastError();
    frames(30);  // half a second at 90 degrees a second
    for (engine::SpriteRenderer* s : world().findObjectsOfType<engine::SpriteRenderer>())
        ASSERT_NE(s->frame(), nullptr);
    for (engine::SpriteRenderer* s : world().findObjectsOfType<engine::SpriteRenderer>())
        EXPECT_FALSE(s->frame()->missing) << s->gameObject().path() << " names " << s->sprite;
    EXPECT_FALSE(log.contains("__missing"));

    const engine::GameObject* coin = world().find("Spinning coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_NEAR(coin->transform().localEulerAngles().y, 45.f, 0.5f);

    // The pet stands in the middle: its pink body fills the centre of the picture.
    const engine::Rgba8 c = render.capture().atScreen(900, 250);
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.r, c.g);
    EXPECT_GT(c.b, c.g);
}

}  // namespace
