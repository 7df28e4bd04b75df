/*
 * Turns presses into chops and branch contacts into a stun. Depending on Tree::canCut, CutTree
 * either starts CutSequence, which cuts the lowest trunk and moves the tree on, or stores the
 * press for CheckInputBuffer to replay. BranchHit, reached from the prince's own trigger and from
 * PrinceHitArea, sets isHit, which blocks further presses and hits, and then starts the stun, the
 * short time freeze and the tree's restart.
 */
#include "game/minigames/lumberjack/prince.hpp"

#include <string>

#include "engine/anim/particle_system.hpp"
#include "engine/anim/skeleton_animation.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/minigames/lumberjack/tree.hpp"
#include "game/minigames/lumberjack/trunk.hpp"

namespace Lumberjack {

void Prince::awake() {
    isLeft = true;
    canChain = false;
    isHit = false;
}

void Prince::onDisable() {
    // Leaving the scene in the middle of the hit freeze must not leave the game frozen.
    if (freezing_) world().time().setTimeScale(1);
    freezing_ = false;
}

void Prince::setAnimation(const char* name, bool loop) {
    if (spineAnim) spineAnim->setAnimation(0, name, loop);
}

void Prince::CutTree(bool left) {
    if (isHit) return;
    if (Tree::canCut) {
        // A direct chop discards a waiting press and its timer, so the end of the drop does not
        // replay an older one.
        canChain = false;
        cancelInvoke("resetChain");
        transform().setLocalEulerAngles({0, left ? 0.f : 180.f, 0});
        isLeft = left;
        if (particleTreeHit) particleTreeHit->play();
        // The old sequence still has its return to idle ahead, which would cut the new swing
        // short.
        stopSequence(cutingAnim);
        cutingAnim = startSequence(CutSequence(), "CutSequence");
    } else {
        canChain = true;
        // The old timer has to go first: with presses at 0 s and 0.4 s it would clear the second
        // one at 0.5 s instead of 0.9 s.
        cancelInvoke("resetChain");
        invoke("resetChain", 0.5f, [this] { canChain = false; });
        bufferIsLeft = left;
    }
}

// Checks neither isHit nor Tree::canCut and leaves a waiting press alone, so the caller decides
// whether a chop is allowed.
void Prince::CutTreeAnimation() {
    stopSequence(cutingAnim);
    cutingAnim = startSequence(CutSequence(), "CutSequence");
}

engine::Sequence Prince::CutSequence() {
    setAnimation(PrinceAnimations::AXE, true);
    Tree* t = tree.get();
    // Child 0 is looked up and cut before NextTrunk moves the tree on. If there is no such trunk,
    // only its cut animation is left out.
    if (t && t->trunksParent && t->trunksParent->childCount() > 0)
        if (auto* lowest = t->trunksParent->child(0)->gameObject().getComponent<Trunk>()) lowest->CutAnimation(isLeft);
    if (t) t->NextTrunk();
    co_await engine::wait(0.25f);
    setAnimation(PrinceAnimations::IDLE_AXE, true);
}

void Prince::CheckInputBuffer() {
    cancelInvoke("resetChain");
    if (canChain && !isHit) {
        // Cleared before the call because CutTree stores the press anew if the tree still cannot
        // be cut.
        canChain = false;
        CutTree(bufferIsLeft);
    }
}

void Prince::onTriggerEnter(engine::Collider2D& other) { BranchHit(other); }

void Prince::BranchHit(engine::Collider2D& other) {
    // Both trigger areas can report a branch, so the first contact counts and later ones are
    // dropped while isHit is set.
    if (isHit || !other.compareTag(TRUNK_TAG)) return;
    engine::log::info("entra");
    isHit = true;
    // A chop still running would put the idle loop over the hurt animation when its 0.25 s are up.
    stopSequence(cutingAnim);
    setAnimation(PrinceAnimations::HURT, false);
    startSequence(DoingHitAnim(), "DoingHitAnim");

    engine::Random& random = world().random();
    engine::Transform& branch = other.transform();
    const engine::Vec3 at = branch.position();
    engine::tween::localJump(branch, {at.x, at.y - 5, 0}, 4, 1, 0.5f);
    const float r = static_cast<float>(random.range(-90, 90));
    engine::tween::localRotate(branch, {0, 0, r}, 0.5f);

    if (particleHit) particleHit->play();
    if (AudioManager::instance) {
        AudioManager& audio = *AudioManager::instance;
        audio.PlayClip("hit-wood", 0.25f, 1);
        audio.PlayClip("hit-prince", 0.75f, 1);
        audio.PlayClip("hit-voice" + std::to_string(random.range(1, 4)), 1, 1);
        audio.PlayClip("dizzy", 1, 1);
    }
    startSequence(StopTime(), "StopTime");
    engine::log::info("Perdiste");
    if (tree) tree->StartRestart();
}

engine::Sequence Prince::StopTime() {
    co_await engine::wait(0.05f);
    // Tells onDisable that the time scale is down, so it can restore it if this sequence does not
    // get to the end.
    freezing_ = true;
    world().time().setTimeScale(0);
    // Has to be real time: at scale 0 game time stands still, and a wait measured in it would not
    // end.
    co_await engine::waitRealtime(0.15f);
    world().time().setTimeScale(1);
    freezing_ = false;
}

// Handles only the look of the stun; isHit is still set when this sequence ends.
engine::Sequence Prince::DoingHitAnim() {
    engine::log::info("INICIA CORRUTINA");
    if (auto* device = world().service<engine::DeviceServices>()) device->vibrate(40);
    if (spineAnim) spineAnim->color = {1, 0.25f, 0.25f, 1};
    engine::Transform* skeleton = spineAnim ? &spineAnim->transform() : nullptr;
    // The pose is stored before the tweens change it, the position in world space and the rotation
    // in local space, which is why the way back pairs move with localRotate.
    const engine::Vec3 from = skeleton ? skeleton->position() : engine::Vec3(0, 0, 0);
    const engine::Vec3 fromRotation = skeleton ? skeleton->localEulerAngles() : engine::Vec3(0, 0, 0);
    if (FeedbackRedSprite) FeedbackRedSprite->color = {1, 0, 0, 0.1f};
    if (skeleton && hitPosition) {
        engine::tween::move(*skeleton, hitPosition->position(), 0.2f);
        engine::tween::rotate(*skeleton, hitPosition->eulerAngles(), 0.2f);
    }
    // Counted in game time, so the 0.15 s freeze comes on top and the pose lasts about 3.65 s on
    // the clock.
    co_await engine::wait(3.5f);

    if (spineAnim) spineAnim->color = engine::Color::white();
    if (FeedbackRedSprite) FeedbackRedSprite->color = {1, 0, 0, 0};
    setAnimation(PrinceAnimations::IDLE_AXE, true);
    if (skeleton) {
        engine::tween::move(*skeleton, {from.x, from.y, 0}, 0.2f);
        engine::tween::localRotate(*skeleton, fromRotation, 0.2f);
    }
    engine::log::info("CAMBIAR SPRITE");
}

// Passes contacts on unfiltered; BranchHit checks the tag and isHit.
void PrinceHitArea::onTriggerEnter(engine::Collider2D& other) {
    if (prince) prince->BranchHit(other);
}

void registerPrince(engine::TypeRegistry& registry) {
    using P = Prince;
    // The four state flags are listed with the scene data; cutingAnim and freezing_ are not.
    registry.add<P>("Lumberjack::Prince")
        .field("tree", &P::tree)
        .field("leftPosition", &P::leftPosition)
        .field("rightPosition", &P::rightPosition)
        .field("hitPosition", &P::hitPosition)
        .field("particleHit", &P::particleHit)
        .field("particleTreeHit", &P::particleTreeHit)
        .field("spineAnim", &P::spineAnim)
        .field("FeedbackRedSprite", &P::FeedbackRedSprite)
        .field("isLeft", &P::isLeft)
        .field("bufferIsLeft", &P::bufferIsLeft)
        .field("canChain", &P::canChain)
        .field("isHit", &P::isHit)
        .op("CutTree", &P::CutTree)
        .op("CutTreeAnimation", &P::CutTreeAnimation)
        .op("CheckInputBuffer", &P::CheckInputBuffer);
    registry.add<PrinceHitArea>("Lumberjack::PrinceHitArea").field("prince", &PrinceHitArea::prince);
}

}  // namespace Lumberjack
