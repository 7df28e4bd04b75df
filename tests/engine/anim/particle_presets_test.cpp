// The effect templates in data/templates/ that the home and the minigames place: each loads,
// names a sprite of the atlas, emits when played, and ends (or goes on) as its users expect.
#include <gtest/gtest.h>

#include "engine/anim/particle_system.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/scene_loader.hpp"
#include "support/engine_fixture.hpp"

namespace {

class ParticlePresets : public testing_support::EngineFixture {};

TEST_F(ParticlePresets, EachLoadsPlaysAndEndsAsItsUsersExpect) {
    struct Case {
        const char* name;
        const char* sprite;
        bool loops;        // played and stopped by code (bubbles while a tool is held, sleep)
        bool backToPool;   // deactivates itself when done
    };
    const Case cases[] = {
        {"fx_crumbs", "kitchen/crumb", false, false},   {"fx_splash", "fx/splash", false, false},
        {"fx_bubbles", "fx/bubble", true, false},       {"fx_sparkles", "fx/sparkle", false, false},
        {"fx_zzz", "bedroom/zzz", true, false},         {"fx_popup_dust", "fx/dust", false, true},
        {"fx_coin_sparkle", "fx/sparkle", false, false},
    };
    engine::SceneLoader loader(WOBBLE_DATA_DIR);
    auto& textures = engine::RenderService::of(world()).textures();
    for (const Case& c : cases) {
        std::vector<engine::LoadError> errors;
        engine::GameObject* g = loader.instantiateTemplate(world(), c.name, nullptr, errors);
        ASSERT_NE(g, nullptr) << c.name << ": " << (errors.empty() ? "" : errors.front().text());
        auto* p = g->getComponent<engine::ParticleSystem>();
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->sprite, c.sprite);
        EXPECT_NE(textures.findSprite(p->sprite), nullptr) << c.name << ": the atlas has " << p->sprite;
        EXPECT_EQ(p->sortingLayerName(), "FX") << c.name;
        // Pooled effects play as they are taken out; the others wait to be told.
        EXPECT_EQ(p->isPlaying(), c.backToPool) << c.name;
        p->play();
        frames(12);
        EXPECT_GT(p->particleCount(), 0) << c.name;
        frames(240);
        EXPECT_EQ(p->isAlive(), c.loops) << c.name;
        EXPECT_EQ(g->activeSelf(), !c.backToPool) << c.name;
        if (c.loops) {
            p->stop();
            frames(240);
            EXPECT_FALSE(p->isAlive()) << c.name << " winds down once stopped";
        }
    }
}

}  // namespace
