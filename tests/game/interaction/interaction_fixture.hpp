#pragma once
// A headless engine with a main camera (orthographic size 5 at the origin, 1920x1080 screen)
// and helpers to touch world points; shared by the interaction tests.
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/input/input_state.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/camera.hpp"
#include "game/game_types.hpp"
#include "game/interaction/touch_handler.hpp"
#include "game/interaction/touch_handler_interface.hpp"
#include "support/engine_fixture.hpp"

namespace interaction_test {

class InteractionFixture : public testing_support::EngineFixture {
protected:
    InteractionFixture() {
        game::registerGameTypes();
        TouchHandlerInterface::fingerIds.clear();
        engine::GameObject* cam = world().createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        camera = cam->addComponent<engine::Camera>();
    }

    /// Screen pixels of a world point.
    glm::vec2 px(engine::Vec2 w) const {
        const engine::Vec3 s = camera->worldToScreenPoint({w.x, w.y, 0});
        return {s.x, s.y};
    }
    engine::InputState& input() { return engine_.input(); }
    void down(int raw, engine::Vec2 w) { input().touchDown(raw, px(w)); }
    void move(int raw, engine::Vec2 w) { input().touchMove(raw, px(w)); }
    void up(int raw, engine::Vec2 w) { input().touchUp(raw, px(w)); }

    /// An object with a box collider of `size` at `at`.
    engine::GameObject* solid(const std::string& name, engine::Vec2 at, engine::Vec2 size = {1, 1}) {
        engine::GameObject* g = world().createObject(name);
        g->transform().setPosition({at.x, at.y, 0});
        g->addComponent<engine::BoxCollider2D>()->setSize(size);
        return g;
    }

    std::vector<std::string> take() {
        auto out = std::move(log);
        log.clear();
        return out;
    }

    engine::Camera* camera = nullptr;
    std::vector<std::string> log;
};

}  // namespace interaction_test
