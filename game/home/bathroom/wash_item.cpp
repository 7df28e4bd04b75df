/*
 * Turns the drag callbacks of a held tool into pooled soap or water on the pet. Touches pass
 * through DragGameObject first, and these overrides then act only for the finger it reports as
 * holding the tool. Moves raise the pet's health and, limited by time and finger travel, cast a
 * ray at the working point to choose between placing a new element and bouncing one already there.
 * Ending the touch leads to Release, which undoes the pickup's changes to parent, layer, scale,
 * rotation, sound and particles. The flags are static, so one change affects all tools at once.
 */
#include "game/home/bathroom/wash_item.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/home/bathroom/game_controller_pet_bathroom.hpp"
#include "game/home/pet/pet.hpp"
#include "game/home/bathroom/wash_object_pooling.hpp"

using engine::Vec2;
using engine::Vec3;
using Audios = GameControllerPetBathroom::GameAudios;

bool WashItem::mudComplete = false;
bool WashItem::soapComplete = false;
bool WashItem::waterComplete = false;
bool WashItem::canDrag = false;

namespace {
AudioManager* audio() { return AudioManager::instance.get(); }
void playClip(const std::string& tag, float volume, float pitch = 1.f) {
    if (AudioManager* a = audio()) a->PlayClip(tag, volume, pitch);
}
float randomRange(float a, float b) { return engine::world().random().range(a, b); }
void vibrate(int ms) {
    if (auto* d = engine::world().service<engine::DeviceServices>()) d->vibrate(ms);
}
}  // namespace

// The rest parent is recorded before a pickup can change it. canDrag is static, so a false left by
// an earlier scene would last if it were not set again here.
void WashItem::awake() {
    startParent = transform().parent();
    canDrag = true;
}

// The towel's true places nothing, since onTouchMoved leaves early for towels.
bool WashItem::working() const {
    switch (itemType) {
        case ItemType::Sponge: return !soapComplete;
        case ItemType::Towel: return true;
        case ItemType::Shower: return mudComplete && !waterComplete;
    }
    return false;
}

// The body found is kept in ParentSpine, so later placements skip the search.
engine::Transform* WashItem::spine() {
    if (!ParentSpine) {
        // The pet lives outside the bathroom's template; find its body when the scene left it unset.
        if (Pet* pet = world().findObjectOfType<Pet>()) ParentSpine = pet->ParentObjs.get();
    }
    return ParentSpine.get();
}

void WashItem::onTouchBegan(int touchFingerId, Vec2 touchPosition) {
    if (canDrag) DragGameObject::onTouchBegan(touchFingerId, touchPosition);
    // Only the finger that picked the tool up: another finger landing elsewhere changes nothing.
    if (!isTouch() || dragFingerId != touchFingerId) return;

    engine::Transform& t = transform();
    t.setParent(moveParent.get(), true);
    // Killed before the new tweens start: a Release slide still under way would end by restoring
    // layer 0 and snapping the tool to its rest place while it is held.
    engine::tween::kill(&gameObject());
    // onTouchMoved casts its ray at the tool's own working point, so on a normal layer the tool
    // could be hit instead of the pet.
    gameObject().setLayer(engine::Physics2D::kIgnoreRaycastLayer);

    // A quick squash as it is picked up.
    engine::tween::scale(t, 1.3f, 0.05f).onComplete(this, [this] {
        engine::Transform& tr = transform();
        engine::tween::scaleX(tr, 1.5f, 0.1f);
        // Only the y tween carries the next step. Both axes take 0.1 s, so the 1.5 by 1.1 squash
        // starts back to an even 1.3 about 0.15 s after pickup.
        engine::tween::scaleY(tr, 1.1f, 0.1f).onComplete(this, [this] { engine::tween::scale(transform(), 1.3f, 0.05f); });
    });

    playClip(Audios::Drag, 1);
    if (AudioManager* a = audio()) {
        if (itemType == ItemType::Towel) a->PlayFadeAudio(Audios::Clean, 0.5f, 0.5f, true);
        if (itemType == ItemType::Shower) a->PlayFadeAudio(Audios::Water, 0.5f, 0.5f, true);
    }
    if (itemType == ItemType::Shower) engine::tween::rotate(t, {0, 0, -30}, 0.25f);
    if (engine::ParticleSystem* p = particleSystemHold.get()) p->play();
}

void WashItem::onTouchPressed(int touchFingerId, Vec2 touchPosition) {
    DragGameObject::onTouchPressed(touchFingerId, touchPosition);
    // Dropping goes through onTouchEnded, so the base class ends its hold before Release runs.
    if (isTouch() && dragFingerId == touchFingerId && !canDrag) onTouchEnded(touchFingerId, touchPosition);
}

void WashItem::ontouchStationary(int touchFingerId, Vec2 touchPosition) {
    DragGameObject::ontouchStationary(touchFingerId, touchPosition);
}

// spongeMax caps only the sponge clip's random volume: 0.5 for a placement, 0.4 for a bounce.
void WashItem::PlaySpawnSound(float spongeMax) {
    if (itemType == ItemType::Sponge) {
        playClip(Audios::Sponge, randomRange(0.25f, spongeMax));
        playClip(Audios::Bubble + std::to_string(world().random().range(1, 9)), randomRange(0.25f, 0.5f));
    } else {
        playClip(Audios::WaterDrops, randomRange(0.25f, 0.6f));
    }
}

void WashItem::onTouchMoved(int touchFingerId, Vec2 touchPosition) {
    const bool held = isTouch() && dragFingerId == touchFingerId;
    // Comes before the working() test, so a towel, or a shower used before the mud is gone, still
    // raises health.
    if (held) Pet::health += Pet::x * 4.f * world().time().deltaTime();  // the pet's decay clamps it
    if (!held || !working() || itemType == ItemType::Towel) return;

    const float now = world().time().time();
    // After an element placed at 10.00 s, moves are ignored until 10.10 s. The health gain above
    // is not limited this way.
    if (now - timeElpse < TIME_TO_SPAWN) return;
    const engine::Transform* origin = spawnOrigin.get();
    const Vec3 at = origin ? origin->position() : transform().position();
    const engine::RaycastHit2D hit = engine::Physics2D::raycastPoint(world(), {at.x, at.y});
    if (!hit) return;
    engine::GameObject* other = hit.gameObject();

    // Travel is measured on the finger, not on the working point: 0.10 units since the last
    // attempt places nothing, 0.20 does.
    if (other->compareTag(PONYTAG) && glm::distance(prevPos, touchPosition) >= DISTANCE_TO_SPAWN) {
        // The integer range leaves out its upper end, so range(1, 3) gives 1 or 2 and the tag is
        // Soap1 or Soap2.
        const std::string tag = itemType == ItemType::Sponge
                                    ? WashObjectPooling::SOAP + std::to_string(world().random().range(1, 3))
                                    : std::string(WashObjectPooling::WATER);
        WashObjectPooling* pool = WashObjectPooling::current();
        engine::GameObject* element = pool ? pool->GetObjPool(tag) : nullptr;
        // Updated even when the pool gives nothing, so the next attempt needs another 0.15 units
        // of travel. timeElpse stays as it was, so no time wait is added.
        prevPos = touchPosition;
        if (!element) return;
        timeElpse = now;
        PlaySpawnSound(0.5f);
        vibrate(30);
        // Position and parent are set before activation, so the element becomes active already in
        // its place.
        element->transform().setPosition({at.x, at.y, -1.f});
        element->transform().setParent(spine(), true);
        element->setActive(true);
    } else if (other->compareTag("Item")) {
        PlaySpawnSound(0.4f);
        timeElpse = now;
        vibrate(30);
        engine::Transform& ot = other->transform();
        // Bounces may come 0.1 s apart but last 0.5 s in all, so the earlier one is stopped before
        // the element grows again.
        engine::tween::kill(other);
        engine::tween::scale(ot, 2.f, 0.25f).onComplete(other, [other] {
            engine::tween::scale(other->transform(), 1.f, 0.25f);
        });
    }
}

void WashItem::onTouchEnded(int touchFingerId, Vec2 touchPosition) {
    if (!isTouch()) {
        DragGameObject::onTouchEnded(touchFingerId, touchPosition);
        return;
    }
    // Copied before the base call, which may change the held finger. Comparing with the copy keeps
    // another finger's lift from dropping the tool.
    const int finger = dragFingerId;
    DragGameObject::onTouchEnded(touchFingerId, touchPosition);
    if (touchFingerId != finger) return;
    Release();
}

void WashItem::Release() {
    engine::Transform& t = transform();
    // The parent goes back first because the slide below aims at local zero, which is the rest
    // place only under startParent.
    t.setParent(startParent.get(), true);
    engine::tween::kill(&gameObject());
    engine::tween::rotate(t, {0, 0, 0}, 0.25f);
    engine::tween::scale(t, 1.f, 0.3f);

    playClip(Audios::Drop, 1);
    if (AudioManager* a = audio()) {
        if (itemType == ItemType::Shower) a->StopAudioFade(Audios::Water, 0.5f);
        if (itemType == ItemType::Towel) a->StopAudioFade(Audios::Clean, 0.5f);
        if (itemType == ItemType::Sponge) a->StopAudios(engine::Ref<engine::AudioSource>());
    }
    engine::tween::localMove(t, {0, 0, 0}, 0.3f).onComplete(this, [this] {
        // The layer returns only when the 0.3 s slide ends, so rays skip the tool on its way home.
        gameObject().setLayer(0);
        transform().setLocalPosition({0, 0, 0});
    });
    if (engine::ParticleSystem* p = particleSystemHold.get()) p->stop();
}

// Run-time state is registered beside the scene data, but awake overwrites startParent and canDrag
// whatever they held before.
void registerWashItem(engine::TypeRegistry& r) {
    r.add<WashItem>("WashItem")
        .base<DragGameObject>()
        .field("itemType", &WashItem::itemType)
        .field("moveParent", &WashItem::moveParent)
        .field("spawnOrigin", &WashItem::spawnOrigin)
        .field("ParentSpine", &WashItem::ParentSpine)
        .field("particleSystemHold", &WashItem::particleSystemHold)
        .field("startParent", &WashItem::startParent)
        .field("prevPos", &WashItem::prevPos)
        .field("timeElpse", &WashItem::timeElpse)
        .staticField("mudComplete", &WashItem::mudComplete)
        .staticField("soapComplete", &WashItem::soapComplete)
        .staticField("waterComplete", &WashItem::waterComplete)
        .staticField("canDrag", &WashItem::canDrag);
}
