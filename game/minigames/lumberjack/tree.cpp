/*
 * Keeps a stack of pooled pieces under trunksParent that sinks by one piece per chop. Init,
 * NextTrunk and restartGame add pieces through ChooseTrunk and GetTrunk; the sequences then
 * animate the stack. canCut is the gate shared with Trunk::CutAnimation, which refuses a chop
 * while it is false, so a piece has to be cut before NextTrunk closes the gate.
 */
#include "game/minigames/lumberjack/tree.hpp"

#include <string>

#include "engine/base/math.hpp"
#include "engine/anim/particle_system.hpp"
#include "engine/base/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/interaction/object_pooling.hpp"
#include "game/minigames/lumberjack/prince.hpp"
#include "game/minigames/lumberjack/trunk.hpp"

namespace Lumberjack {

bool Tree::canCut = false;

namespace {
void play(const char* tag) {
    if (AudioManager::instance) AudioManager::instance->PlayClip(tag, 1, 1);
}
}  // namespace

void Tree::awake() { pooling = gameObject().getComponent<ObjectPooling>(); }

void Tree::start() {
    invoke("Init", 0.1f, [this] { Init(); });
}

// Changes state on each call, so call it once per placed piece, from the bottom up. With
// currentTrunk 1 and a draw of 2, this call returns 0 and holds the 2, which the next call
// returns. A draw of 1 is returned at once, so branches on the same side may follow each other
// directly.
int Tree::ChooseTrunk() {
    int type = 0;
    if (nextTrunkType != -1 && nextTrunkType != 0) {
        type = nextTrunkType;
        nextTrunkType = -1;
    } else {
        type = world().random().range(1, 3);
    }
    if (type != currentTrunk && currentTrunk != 0) {
        nextTrunkType = type;
        type = 0;
    }
    currentTrunk = type;
    return type;
}

void Tree::GetTrunk(int type, engine::Vec3 position) {
    engine::GameObject* piece = pooling ? pooling->GetObjPool(std::to_string(type)) : nullptr;
    if (!piece) {
        engine::log::warning(gameObject().path(), ": no free piece of type ", type);
        return;
    }
    // The parent comes first: changing it without keeping the world position would shift a piece
    // that had already been placed.
    piece->transform().setParent(trunksParent.get(), false);
    piece->transform().setPosition({position.x, position.y, 0});
    piece->setActive(true);
    if (auto* trunk = piece->getComponent<Trunk>()) trunk->resetTree();
}

void Tree::Init() {
    canCut = true;
    score = 0;
    const engine::Vec3 bottom = bottomPosition ? bottomPosition->position() : engine::Vec3(0, 0, 0);
    GetTrunk(0, bottom);
    currentTrunk = 0;
    // With the bottom at y 0, these four stand at 3, 6, 9 and 12.
    for (int i = 1; i <= 4; ++i) GetTrunk(ChooseTrunk(), bottom + engine::Vec3(0, TRUNK_HEIGHT * static_cast<float>(i), 0));
}

void Tree::NextTrunk() {
    if (!canCut) return;
    canCut = false;
    // The new piece enters 15 above the bottom, one step over the highest at 12, and the drop of 3
    // brings it to 12.
    GetTrunk(ChooseTrunk(), topPosition ? topPosition->position() : engine::Vec3(0, 0, 0));
    startSequence(MoveTrunks(), "MoveTrunks");
}

engine::Sequence Tree::MoveTrunks() {
    score = engine::saturatingAdd(score, 1);
    co_await engine::wait(0.1f);
    // A piece that went through CutAnimation has left this parent, so the drop does not touch it.
    if (trunksParent)
        for (int i = 0; i < trunksParent->childCount(); ++i) {
            engine::Transform& piece = *trunksParent->child(i);
            engine::tween::moveY(piece, piece.position().y - TRUNK_HEIGHT, 0.3f);
        }
    co_await engine::wait(0.3f);
    if (particlesHitWood) particlesHitWood->play();
    play(TreeAudios::WOODHIT);
    // Reopened before the prince checks his buffer, because NextTrunk turns a chop away while this
    // is false.
    canCut = true;
    if (prince) prince->CheckInputBuffer();
}

std::vector<int> Tree::standingTypes() const {
    std::vector<int> out;
    if (trunksParent)
        for (int i = 0; i < trunksParent->childCount(); ++i)
            if (const auto* t = trunksParent->child(i)->gameObject().getComponent<Trunk>()) out.push_back(t->trunkType);
    return out;
}

// Includes each child, while standingTypes skips those without a Trunk, so the lists match by
// index only if none lacks one.
std::vector<float> Tree::standingHeights() const {
    std::vector<float> out;
    if (trunksParent)
        for (int i = 0; i < trunksParent->childCount(); ++i) out.push_back(trunksParent->child(i)->position().y);
    return out;
}

void Tree::StartRestart() { startSequence(restartGame(), "restartGame"); }

engine::Sequence Tree::restartGame() {
    if (buttons) buttons->setActive(false);
    co_await engine::wait(3.f);

    // Cleared after the pause: a drop begun just before the restart sets canCut to true when it
    // ends, about 0.4 s in.
    canCut = false;
    engine::Transform* poolParent = pooling ? pooling->objectParent.get() : nullptr;
    // Moving child 0 out makes the next piece child 0, until none is left. Switching a piece off
    // also runs Trunk::onDisable, which puts its branch back.
    while (trunksParent && trunksParent->childCount() > 0) {
        engine::Transform* piece = trunksParent->child(0);
        piece->gameObject().setActive(false);
        piece->setParent(poolParent, true);
    }
    if (particlesSmoke) particlesSmoke->play();
    play("plop");
    transform().setPosition({0, 18, 0});
    score = 0;
    co_await engine::wait(0.5f);

    const engine::Vec3 top = topPosition ? topPosition->position() : engine::Vec3(0, 0, 0);
    GetTrunk(0, top + engine::Vec3(0, TRUNK_HEIGHT, 0));
    currentTrunk = 0;
    // topPosition is 15 above the bottom, so the five pieces start 18 to 30 above it. The tree's
    // fall from y 18 to 0 brings them to 0 to 12, the places Init uses.
    for (int i = 2; i <= 5; ++i) GetTrunk(ChooseTrunk(), top + engine::Vec3(0, TRUNK_HEIGHT * static_cast<float>(i), 0));
    play("falling");
    engine::tween::moveY(transform(), 0.f, 0.5f).setEase(engine::Ease::Linear);
    co_await engine::wait(0.5f);

    play("bounce");
    // Squash, stretch and settle: each wait lasts as long as the tweens before it, so the steps do
    // not overlap.
    engine::tween::scale(transform(), engine::Vec3(1.1f, 0.9f, 1), 0.2f);
    engine::tween::moveY(transform(), -0.3f, 0.2f).setEase(engine::Ease::Linear);
    co_await engine::wait(0.2f);

    engine::tween::scale(transform(), engine::Vec3(0.9f, 1.1f, 1), 0.2f);
    engine::tween::moveY(transform(), 0.3f, 0.2f).setEase(engine::Ease::Linear);
    co_await engine::wait(0.2f);

    engine::tween::scale(transform(), 1.f, 0.2f);
    engine::tween::moveY(transform(), 0.f, 0.2f).setEase(engine::Ease::Linear);
    co_await engine::wait(0.2f);

    play(TreeAudios::SNOWHIT);
    if (buttons) buttons->setActive(true);
    canCut = true;
    if (prince) prince->isHit = false;
}

void registerTree(engine::TypeRegistry& registry) {
    using T = Tree;
    registry.add<T>("Lumberjack::Tree")
        .field("treeBase", &T::treeBase)
        .field("buttons", &T::buttons)
        .field("topPosition", &T::topPosition)
        .field("bottomPosition", &T::bottomPosition)
        .field("trunksParent", &T::trunksParent)
        .field("prince", &T::prince)
        .field("particlesHitWood", &T::particlesHitWood)
        .field("particlesSmoke", &T::particlesSmoke)
        .field("score", &T::score)
        .field("currentTrunk", &T::currentTrunk)
        .field("pooling", &T::pooling)
        .field("nextTrunkType", &T::nextTrunkType)
        .staticField("canCut", &T::canCut)
        .property<std::vector<int>>("standingTypes", [](const T& t) { return t.standingTypes(); }, nullptr)
        .property<std::vector<float>>("standingHeights", [](const T& t) { return t.standingHeights(); }, nullptr)
        .op("Init", &T::Init)
        .op("NextTrunk", &T::NextTrunk)
        .op("ChooseTrunk", &T::ChooseTrunk)
        .op("StartRestart", &T::StartRestart);
}

}  // namespace Lumberjack
