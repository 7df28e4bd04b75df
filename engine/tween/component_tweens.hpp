#pragma once
// Typed tweens for the components that carry a colour or a sound: sprites, UI graphics (UiImage,
// Text), world text and audio sources. Each is bound to its component, so tween::kill(&c)
// takes it and destroying c ends it. This one header sits above render, ui and audio.
#include "engine/tween/tween.hpp"

namespace engine {

class SpriteRenderer;
class Graphic;
class WorldText;
class AudioSource;

namespace tween {

/// The sprite's colour, all four channels.
Tween color(SpriteRenderer& s, Color end, float duration);
/// The sprite's alpha only.
Tween fade(SpriteRenderer& s, float endAlpha, float duration);
/// A UI graphic's colour (a UiImage's, a Text's).
Tween color(Graphic& g, Color end, float duration);
Tween fade(Graphic& g, float endAlpha, float duration);
/// A world text's colour.
Tween color(WorldText& t, Color end, float duration);
Tween fade(WorldText& t, float endAlpha, float duration);
/// An audio source's volume (0..1).
Tween volume(AudioSource& a, float end, float duration);
/// An audio source's pitch.
Tween pitch(AudioSource& a, float end, float duration);

}  // namespace tween
}  // namespace engine
