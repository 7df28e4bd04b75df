#pragma once
// A headless engine with a screen-space canvas scaled to the 1920x1080 reference, and helpers
// to make UI elements and to drive the pointer with the mouse.
#include <string>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "support/engine_fixture.hpp"

namespace ui_testing {

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

class UiFixture : public testing_support::EngineFixture {
protected:
    using GameObject = engine::GameObject;
    using RectTransform = engine::RectTransform;
    using Vec2 = engine::Vec2;

    UiFixture() {
        screen(1920, 1080);
        GameObject* g = world().createObject("Canvas");
        canvas = g->addComponent<engine::Canvas>();
        scaler = g->addComponent<engine::CanvasScaler>();
    }
    void screen(int w, int h) { engine::Screen::of(world()).setSize(w, h); }

    /// An element under `parent` (the canvas by default), anchored at `anchor` (both anchors).
    RectTransform* element(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject* g = world().createObject(name, &(parent ? parent : &canvas->gameObject())->transform());
        auto* rt = g->addComponent<RectTransform>();
        rt->setAnchorMin(anchor);
        rt->setAnchorMax(anchor);
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(pos);
        return rt;
    }
    /// An element with a plain Image, so the ray-cast can hit it.
    RectTransform* image(const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        RectTransform* rt = element(name, anchor, pos, size, parent);
        rt->gameObject().addComponent<engine::UiImage>();
        return rt;
    }

    engine::InputState& input() { return engine_.input(); }
    void mouseDown(Vec2 p) {
        input().mouseMove(p);
        input().mouseDown(p);
        frames(1);
    }
    void mouseMove(Vec2 p) {
        input().mouseMove(p);
        frames(1);
    }
    void mouseUp(Vec2 p) {
        input().mouseMove(p);
        input().mouseUp(p);
        frames(1);
    }

    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
};

}  // namespace ui_testing
