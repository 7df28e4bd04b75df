// Typed tweens of sprites, UI graphics, world text and audio sources.
#include "engine/tween/component_tweens.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/world_text.hpp"
#include "support/engine_fixture.hpp"

using namespace engine;

namespace {
// Runs colour, fade, volume and pitch tweens on components in the fixture's world and compares the
// components' own values after a set number of frames. The add helper makes a new object for each
// component and returns a reference that holds only while that object lives. Frames last 1/60 s,
// so 30 of them cover a 0.5 s tween.
class ComponentTweensTest : public testing_support::EngineFixture {
protected:
    template <typename C>
    C& add(const char* name) {
        return *world().createObject(name)->addComponent<C>();
    }
};
}  // namespace

TEST_F(ComponentTweensTest, ColoursAndAlphas) {
    auto& sprite = add<SpriteRenderer>("sprite");
    auto& image = add<UiImage>("image");
    auto& text = add<Text>("text");
    auto& worldText = add<WorldText>("worldText");
    sprite.color = {1, 1, 1, 0};
    text.color = {0.5f, 0.5f, 0.5f, 1};
    tween::color(sprite, {1, 0, 0, 0.5f}, 0.5f);
    tween::color(image, Color::black(), 0.5f);
    tween::fade(text, 0.f, 0.5f);
    tween::fade(worldText, 0.25f, 0.5f);
    frames(30);
    EXPECT_EQ(sprite.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(image.color, Color::black());
    EXPECT_EQ(text.color, (Color{0.5f, 0.5f, 0.5f, 0}));  // only the alpha moved
    EXPECT_EQ(worldText.color, (Color{1, 1, 1, 0.25f}));

    tween::fade(sprite, 1.f, 0.5f);
    // Killed before a frame runs, the fade to 1 never shows, so the alpha stays at the 0.5 left by
    // the first tween.
    EXPECT_EQ(tween::kill(&sprite), 1);  // bound to the component
    frames(30);
    EXPECT_EQ(sprite.color.a, 0.5f);
}

TEST_F(ComponentTweensTest, VolumeAndPitch) {
    auto& source = add<AudioSource>("source");
    source.setVolume(1.f);
    // Linear puts the volume at 0.5 half-way; the default OutQuad would already be at 1 - 0.75 =
    // 0.25.
    tween::volume(source, 0.f, 0.5f).setEase(Ease::Linear);
    tween::pitch(source, 0.3f, 0.5f);
    frames(15);
    EXPECT_NEAR(source.volume(), 0.5f, 1e-3f);
    frames(15);
    EXPECT_EQ(source.volume(), 0.f);
    EXPECT_EQ(source.pitch(), 0.3f);

    tween::volume(source, 1.f, 1.f);
    // The earlier tweens have ended, so only this one could keep the count above 0.
    world().destroy(&source.gameObject());
    frames(2);  // the destroyed source ends its tween without touching freed memory
    EXPECT_EQ(tween::activeCount(), 0);
}
