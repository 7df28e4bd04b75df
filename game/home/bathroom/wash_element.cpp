/*
 * Runs a washable patch from activation to parking. onEnable lists the element, resets its colour
 * and rubbing time and grows it in; trigger contacts with the matching tool feed Rub, which
 * shrinks it until the time runs out and Vanish plays the closing effects. The end of the closing
 * scale tween deactivates the object, and onDisable then unlists it and calls disableCallback. The
 * static lists and each element's listed_ flag have to agree, since removal depends on the flag.
 */
#include "game/home/bathroom/wash_element.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"

using engine::Vec3;

std::vector<engine::Ref<WashElement>> WashElement::mudsActive;
std::vector<engine::Ref<WashElement>> WashElement::soapActive;
std::vector<engine::Ref<WashElement>> WashElement::waterActive;

namespace {
float randomRange(float a, float b) { return engine::world().random().range(a, b); }
}  // namespace

// listed_ is left false because a copy is in no active list until its own onEnable adds it.
WashElement::WashElement(const WashElement& o)
    : Behaviour(o),
      washType(o.washType),
      startParent(o.startParent),
      particleOnDestory(o.particleOnDestory),
      sprite(o.sprite),
      initialColor(o.initialColor),
      endScale(o.endScale) {}

const char* WashElement::removerTag(WashType type) {
    switch (type) {
        case WashType::Mud: return SPONGETAG;
        case WashType::Soap: return SHOWERTAG;
        case WashType::Water: return TOWELTAG;
    }
    return SPONGETAG;
}

std::vector<engine::Ref<WashElement>>& WashElement::activeList(WashType type) {
    switch (type) {
        case WashType::Soap: return soapActive;
        case WashType::Water: return waterActive;
        case WashType::Mud: break;
    }
    return mudsActive;
}

void WashElement::resetActiveLists() {
    mudsActive.clear();
    soapActive.clear();
    waterActive.clear();
    engine::World* w = engine::World::current();
    if (!w) return;
    // Elements still marked as listed go back in, so their later onDisable finds an entry to
    // remove.
    for (WashElement* e : w->findObjectsOfType<WashElement>())
        if (e->listed_) activeList(e->washType).emplace_back(e);
}

int WashElement::activeCount(WashType type) { return static_cast<int>(activeList(type).size()); }

void WashElement::awake() {
    if (!sprite) sprite = gameObject().getComponent<engine::SpriteRenderer>();
    // Taken before any fade: Vanish takes the sprite's alpha to 0, and onEnable puts this colour
    // back on reuse.
    if (engine::SpriteRenderer* s = sprite.get()) initialColor = s->color;
    // Pooled elements grow in from nothing when they are taken out.
    transform().setLocalScale({0, 0, 0});
}

void WashElement::onEnable() {
    isActive = true;
    // Undoes the ignore-raycast layer that Rub set during the previous use.
    gameObject().setLayer(0);
    // Gives between 0.5 and 1.5 seconds of rubbing, so neighbouring patches don't all go at once.
    timeLeft = timeToDestroy + randomRange(-0.5f, 0.5f);
    if (engine::SpriteRenderer* s = sprite.get()) s->color = initialColor;
    activeList(washType).emplace_back(this);
    listed_ = true;

    engine::Transform& t = transform();
    engine::tween::kill(&t);
    switch (washType) {
        case WashType::Mud:
            // endScale serves twice: first as the size to grow to, then, once grown, at a quarter
            // of that as the size rubbing shrinks towards. A mud patch 1.2 wide ends up heading
            // for 0.3.
            endScale = {randomRange(0.5f, 1.5f), randomRange(0.5f, 1.5f), 1.f};
            engine::tween::scale(t, endScale, 0.1f).onComplete(this, [this] { endScale *= 0.25f; });
            break;
        case WashType::Soap: {
            // Soap swells to 2, then settles at r; the settling tween is given endScale before it
            // is cut to a quarter.
            const float r = randomRange(1.f, 1.75f);
            endScale = {r, r, r};
            engine::tween::scale(t, 2.f, 0.25f).onComplete(this, [this] {
                engine::tween::scale(transform(), endScale, 0.25f);
                endScale *= 0.25f;
            });
            break;
        }
        case WashType::Water:
            endScale = {1, 1, 1};
            engine::tween::scale(t, 1.5f, 0.15f).onComplete(this, [this] {
                engine::tween::scale(transform(), 1.f, 0.15f);
                endScale *= 0.25f;
            });
            break;
    }
}

void WashElement::onDisable() {
    // A hidden element must not go on growing; it grows in again when it comes back.
    engine::tween::kill(&transform());
    if (listed_) {
        auto& list = activeList(washType);
        // Refs to this element may already read empty while it is being destroyed: compare raw.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const engine::Ref<WashElement>& r) {
                                      // Entries whose object is already gone are cleared out in
                                      // the same pass.
                                      return r.rawObject() == this || !r.rawObject();
                                  }),
                   list.end());
        listed_ = false;
    }
    // Called after the removal above, so a handler that asks for activeCount no longer finds this
    // element in it.
    DisableCallback cb = disableCallback;
    cb(washType);
}

void WashElement::onTriggerEnter(engine::Collider2D& other) { Rub(other); }
void WashElement::onTriggerStay(engine::Collider2D& other) { Rub(other); }

void WashElement::Rub(engine::Collider2D& other) {
    // isActive turns false in Vanish, so contacts during the closing fade can't start it a second
    // time.
    if (!isActive || !other.gameObject().compareTag(removerTag(washType))) return;
    // Out of the point hit test, so the tools find the pet under a patch that is going.
    gameObject().setLayer(engine::Physics2D::kIgnoreRaycastLayer);
    const float dt = world().time().fixedDeltaTime();
    engine::Transform& t = transform();
    const Vec3 s = t.localScale();
    // Dividing by the time left gives even steps that arrive at endScale as the time runs out.
    // From 1 towards 0.25 with 1 s left and dt 0.02, k is 0.02 and the scale drops by 0.015; on
    // the next step k is 0.02 / 0.98 of the remaining 0.735, again 0.015. Once dt exceeds the time
    // left, k is 1.
    const float k = timeLeft > 0 ? std::clamp(dt / timeLeft, 0.f, 1.f) : 1.f;
    t.setLocalScale(s + (endScale - s) * k);
    timeLeft -= dt;
    if (timeLeft > 0) return;
    Vanish();
}

void WashElement::Vanish() {
    // The element stays in its active list until onDisable, so it still counts while it fades.
    isActive = false;
    const float d = randomRange(0.2f, 0.4f);
    // The clip tag is built from the enum name, giving cleanMud, cleanSoap or cleanWater; renaming
    // an entry in ENGINE_ENUM_NAMES changes the sound asked for.
    if (AudioManager* a = AudioManager::instance.get())
        a->PlayClip(std::string("clean") + engine::enumName(washType), randomRange(0.25f, 0.5f), 1.f);
    engine::Transform& t = transform();
    if (engine::ParticleSystem* p = particleOnDestory.get()) {
        p->transform().setPosition(t.position());
        p->play();
    }
    if (engine::SpriteRenderer* s = sprite.get()) {
        engine::tween::fade(
            s, [s] { return s->color; }, [s](engine::Color c) { s->color = c; }, 0.f, d);
    }
    if (washType == WashType::Soap) {
        const Vec3 p = t.position();
        const float k = static_cast<float>(world().random().range(0, 2));
        // The drift is set for 2.5 s, but the scale tween below ends within 0.4 s and stops it, so
        // only its beginning is seen.
        engine::tween::move(t, {p.x + k, p.y - randomRange(0.5f, 2.f), 0.f}, 2.5f);
    }
    engine::tween::scale(t, 0.f, d).onComplete(this, [this] {
        engine::tween::kill(&transform());
        // The fade is keyed to the sprite, not the transform, so it needs a kill of its own.
        if (engine::SpriteRenderer* s = sprite.get()) engine::tween::kill(s);
        transform().setParent(startParent.get(), true);
        // Comes last because it leads to onDisable and the callback, which then find the element
        // already back under startParent.
        gameObject().setActive(false);
    });
}

void registerWashElement(engine::TypeRegistry& r) {
    // disableCallback is exposed only as a read-only bool that tells whether one is set.
    r.add<WashElement>("WashElement")
        .field("washType", &WashElement::washType)
        .field("startParent", &WashElement::startParent)
        .field("particleOnDestory", &WashElement::particleOnDestory)
        .property<bool>("disableCallback", [](const WashElement& e) { return e.disableCallback.valid(); }, nullptr)
        .field("sprite", &WashElement::sprite)
        .field("initialColor", &WashElement::initialColor)
        .field("isActive", &WashElement::isActive)
        .field("endScale", &WashElement::endScale)
        .field("timeLeft", &WashElement::timeLeft)
        .staticField("mudsActive", &WashElement::mudsActive)
        .staticField("soapActive", &WashElement::soapActive)
        .staticField("waterActive", &WashElement::waterActive);
}
