/*
 * Runs one pooled piece from activation to chop. Activation draws a look and undoes the last fade;
 * CutAnimation takes the piece out of the tree, throws it aside and switches it off, which in turn
 * runs onDisable and restores the branch for the next use.
 */
#include "game/minigames/lumberjack/trunk.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/component_tweens.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/lumberjack/game_controller_princess_lumberjack.hpp"
#include "game/minigames/lumberjack/tree.hpp"

namespace Lumberjack {

void Trunk::awake() {
    spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (transform().childCount() > 0)
        spriteRendererBranch = transform().child(0)->gameObject().getComponent<engine::SpriteRenderer>();
    // Taken once, before the branch can be knocked off, as the place resetTree returns it to.
    if (Rama) initalPos = Rama->localPosition();
}

void Trunk::onEnable() {
    if (spriteRenderer) spriteRenderer->color = engine::Color::white();
    engine::Random& random = world().random();
    const int first = random.range(0, 2);
    const int looks = static_cast<int>(sprites.size());
    // Look 0 is made rarer by two draws: half the time it is left out altogether. With four looks
    // it comes up in 1/2 x 1/4, or one activation in eight.
    spriteType = random.range(first == 1 ? 1 : 0, looks);
    if (spriteRenderer && spriteType < looks) spriteRenderer->sprite = sprites[static_cast<std::size_t>(spriteType)];
    // Only a chop fades the branch, so until the first one it keeps the colour of its template.
    if (!firstTime && spriteRendererBranch) spriteRendererBranch->color = engine::Color::white();
}

void Trunk::onDisable() { resetTree(); }

// The rotation goes to zero rather than to a stored value, so a branch has to hang unrotated in
// its template.
void Trunk::resetTree() {
    if (!Rama) return;
    Rama->setLocalPosition(initalPos);
    Rama->setLocalEulerAngles({0, 0, 0});
}

void Trunk::CutAnimation(bool isLeft) {
    if (!Tree::canCut) return;
    firstTime = false;
    const engine::Vec3 at = transform().position();
    if (spriteType == 0)
        if (auto* controller = MgPrincessLumberJack::GameControllerPrincessLumberjack::instace.get())
            controller->DropCoins({at.x, at.y});
    if (AudioManager::instance) {
        engine::Random& random = world().random();
        const float vol = random.range(0.5f, 0.75f);
        const float pitch = random.range(1.f, 1.5f);
        AudioManager::instance->PlayClip(TrunkAudios::CUT, vol, pitch);
    }
    // Leaving the tree's parent here keeps MoveTrunks from dragging the piece down; its world
    // position is kept so the jump starts where it stood.
    transform().setParent(poolingParent.get(), true);
    // A chop from the left at x 0, y 0 lands at x 4.5, y -1.5. The jump and the fades all take 0.5
    // s, so the piece is invisible when it is switched off.
    const engine::Vec3 end(at.x + (isLeft ? 4.5f : -4.5f), at.y - 1.5f, 0);
    engine::GameObject* g = &gameObject();
    engine::tween::jump(transform(), end, 1.f, 1, 0.5f).onComplete(g, [g] { g->setActive(false); });
    if (spriteRenderer) engine::tween::fade(*spriteRenderer, 0.f, 0.5f);
    if (spriteRendererBranch) engine::tween::fade(*spriteRendererBranch, 0.f, 0.5f);
}

void registerTrunk(engine::TypeRegistry& registry) {
    using T = Trunk;
    registry.add<T>("Lumberjack::Trunk")
        .field("poolingParent", &T::poolingParent)
        .field("sprites", &T::sprites)
        .field("trunkType", &T::trunkType)
        .field("spriteType", &T::spriteType)
        .field("spriteRenderer", &T::spriteRenderer)
        .field("spriteRendererBranch", &T::spriteRendererBranch)
        .field("firstTime", &T::firstTime)
        .field("Rama", &T::Rama)
        .field("initalPos", &T::initalPos)
        .op("CutAnimation", &T::CutAnimation)
        .op("resetTree", &T::resetTree);
}

}  // namespace Lumberjack
