/*
 * Builds colour, alpha, volume and pitch tweens by wrapping a component's field, or its getter and
 * setter, in two lambdas and passing them to the generic makers. The component's address goes
 * along as the target, and that binding is what lets the lambdas hold a bare reference.
 */
#include "engine/tween/component_tweens.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/world_text.hpp"

namespace engine::tween {
namespace {
// The accessors are only called while the tween lives, which it does no longer than `c`.
template <typename C>
Tween colorOf(C& c, Color end, float d) {
    return color(&c, [&c] { return c.color; }, [&c](Color v) { c.color = v; }, end, d);
}
template <typename C>
Tween fadeOf(C& c, float end, float d) {
    // Both lambdas still carry the whole Color; the generic fade takes a single number as its end,
    // so no end colour is needed.
    return fade(&c, [&c] { return c.color; }, [&c](Color v) { c.color = v; }, end, d);
}
}  // namespace

Tween color(SpriteRenderer& s, Color end, float d) { return colorOf(s, end, d); }
Tween fade(SpriteRenderer& s, float end, float d) { return fadeOf(s, end, d); }
Tween color(Graphic& g, Color end, float d) { return colorOf(g, end, d); }
Tween fade(Graphic& g, float end, float d) { return fadeOf(g, end, d); }
Tween color(WorldText& t, Color end, float d) { return colorOf(t, end, d); }
Tween fade(WorldText& t, float end, float d) { return fadeOf(t, end, d); }

Tween volume(AudioSource& a, float end, float d) {
    return to(&a, [&a] { return a.volume(); }, [&a](float v) { a.setVolume(v); }, end, d);
}
Tween pitch(AudioSource& a, float end, float d) {
    return to(&a, [&a] { return a.pitch(); }, [&a](float v) { a.setPitch(v); }, end, d);
}

}  // namespace engine::tween
