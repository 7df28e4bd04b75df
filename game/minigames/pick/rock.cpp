#include "game/minigames/pick/rock.hpp"

#include <algorithm>

#include "engine/anim/particle_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/pick/game_controller_pick.hpp"

namespace MgPetPick {

void Rock::takeBreakSprite() {
    if (breakSprite || transform().childCount() == 0) return;
    breakSprite = transform().child(0)->gameObject().getComponent<engine::SpriteRenderer>();
}

void Rock::onEnable() {
    engine::tween::kill(this);  // a shake left over from its last time out
    transform().setLocalEulerAngles({0, 0, 0});
    takeBreakSprite();
    if (breakSprite) breakSprite->color = {1, 1, 1, 0};
    curretPick = 0;
}

void Rock::Picking() {
    // A template with 0 or less would break on a division by zero; it breaks on the first hit.
    const int toBreak = std::max(1, PickToBreak);
    if (particlePick) particlePick->play();
    ++curretPick;
    takeBreakSprite();
    if (breakSprite)
        breakSprite->color = {1, 1, 1, std::min(1.f, static_cast<float>(curretPick) / static_cast<float>(toBreak))};
    if (curretPick < toBreak) {
        shake();
        return;
    }

    engine::World& w = world();
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->PlayClip(GameControllerPick::GameAudios::BREAK, 1.f, w.random().range(0.5f, 0.8f));
        audio->PlayClip(GameControllerPick::GameAudios::DESTROY, 0.5f, 30.f / static_cast<float>(toBreak));
    }
    if (particleBreak) particleBreak->play();
    if (particleDust) particleDust->play();
    if (auto* device = w.service<engine::DeviceServices>()) device->vibrate(3 * toBreak);
    gameObject().setActive(false);
    if (GameControllerPick* c = GameControllerPick::instance.get()) {
        c->breakRock();
        c->GetNewRock(0.5f);
    }
}

void Rock::shake() {
    // A quick nod away from the pickaxe and back, so each hit is felt; bound to this component
    // rather than the transform, so it never stops the rock's growth.
    engine::tween::kill(this);
    engine::Transform* t = &transform();
    t->setLocalEulerAngles({0, 0, 0});
    engine::tween::to(
        this, [t] { return t->localEulerAngles().z; }, [t](float z) { t->setLocalEulerAngles({0, 0, z}); },
        SHAKE_ANGLE, 0.05f)
        .setLoops(2, engine::LoopType::Yoyo);
}

void registerRock(engine::TypeRegistry& registry) {
    registry.add<Rock>("MgPetPick::Rock")
        .property<int>("PickToBreak", [](const Rock& r) { return r.PickToBreak; },
                       [](Rock& r, int v) {
                           if (v < 1) throw engine::FieldError("PickToBreak must be at least 1, got " + std::to_string(v));
                           r.PickToBreak = v;
                       })
        .field("particlePick", &Rock::particlePick)
        .field("particleBreak", &Rock::particleBreak)
        .field("particleDust", &Rock::particleDust)
        .field("breakSprite", &Rock::breakSprite)
        .field("curretPick", &Rock::curretPick)
        .op("Picking", &Rock::Picking);
}

}  // namespace MgPetPick
