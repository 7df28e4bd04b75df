/*
 * Finds or lazily creates the one screen of a world, and passes clamped size changes on to that
 * world's InputState.
 */
#include "engine/render/screen.hpp"

#include <algorithm>
#include <memory>

#include "engine/core/world.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

Screen& Screen::of(World& world) {
    if (Screen* s = world.service<Screen>()) return *s;
    auto s = std::make_shared<Screen>();
    if (InputState* in = world.service<InputState>()) {
        s->width_ = std::max(1, in->screenSize().x);
        s->height_ = std::max(1, in->screenSize().y);
    }
    // This link is what lets setSize reach the InputState; a Screen constructed directly has none
    // and changes only itself.
    s->world_ = &world;
    return *world.setService<Screen>(std::move(s));
}

void Screen::setSize(int w, int h) {
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    // Touch positions are converted with the same size, so the two never disagree.
    if (world_)
        if (InputState* in = world_->service<InputState>()) in->setScreenSize(width_, height_);
}

}  // namespace engine
