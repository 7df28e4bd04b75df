/*
 * Small stateless helpers that reach sound, vibration, settings and random numbers through the
 * running world, and build item animations from tweens. An item's usual path is pickUp, which
 * detaches it and calls squash, then throwToMouth, which ends that squash and hands over to
 * throwInto, whose last step deactivates the item. Functions that can interrupt an earlier
 * animation kill the object's tweens before setting a new start state, since a leftover tween
 * would overwrite it.
 */
#include "game/home/shell/care_helpers.hpp"

#include <algorithm>

#include "engine/base/text_utils.hpp"
#include "engine/core/game_object.hpp"
#include "engine/anim/particle_system.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/home/pet/pet.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

namespace care {

void playClip(const std::string& tag, float volume, float pitch) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayClip(tag, volume, pitch);
}

float randomRange(float a, float b) { return engine::world().random().range(a, b); }

void vibrate(int ms) {
    if (auto* d = engine::world().service<engine::DeviceServices>()) d->vibrate(ms);
}

int readStock(const std::string& key, int def) { return std::max(0, engine::world().settings().getInt(key, def)); }

void writeStock(const std::string& key, int value) { engine::world().settings().setInt(key, value); }

// A negative number gets no padding: 7 gives "07", while -3 stays "-3".
std::string twoDigits(int n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

std::string countText(int n) { return "x" + twoDigits(n); }

// Walks the name by whole characters, so multi-byte letters are not split. Space, "-" and "_" are
// copied and make the next character a word start: "MAX-health" becomes "Max-Health".
std::string titleCase(std::string_view name) {
    std::string out;
    bool wordStart = true;
    std::size_t i = 0;
    while (i < name.size()) {
        // At least one byte is consumed per round, so the loop ends even if the measured length is
        // 0.
        const std::size_t len = std::max<std::size_t>(1, engine::text::firstCodepointBytes(name.substr(i)));
        const std::string_view ch = name.substr(i, len);
        const bool space = ch == " " || ch == "-" || ch == "_";
        out += space ? std::string(ch) : (wordStart ? engine::text::toUpper(ch) : engine::text::toLower(ch));
        wordStart = space;
        i += len;
    }
    return out;
}

bool isOnMenu() {
    UICanvasManager* m = UICanvasManager::Instance.get();
    return m && m->isOnMenu;
}

Pet* findPet() {
    engine::World& w = engine::world();
    // The tag sits on the body, which may be a child of the object holding Pet, hence the search
    // through parents. A tagged object without a Pet falls through to the scene-wide search.
    if (engine::GameObject* body = w.findWithTag(Pet::PET_TAG))
        if (Pet* p = body->getComponentInParent<Pet>()) return p;
    return w.findObjectOfType<Pet>();
}

void show(engine::Transform* t, bool on) {
    if (t) t->gameObject().setActive(on);
}

void slide(engine::Transform& t, const engine::Transform* at, const engine::Transform* to, float scale,
           float moveTime, float scaleTime, bool upright, engine::Object* owner,
           std::function<void()> onScaled) {
    engine::tween::kill(&t.gameObject());
    if (at) t.setPosition(at->position());
    if (upright) t.setLocalEulerAngles({0, 0, 0});
    if (to) engine::tween::move(t, to->position(), moveTime);
    engine::Tween s = engine::tween::scale(t, scale, scaleTime);
    // The callback hangs on the scale tween alone, so with a moveTime longer than scaleTime it
    // runs while the item is still travelling.
    if (onScaled) s.onComplete(owner, std::move(onScaled));
}

void pickUp(engine::Transform& item, engine::ParticleSystem* particle, engine::Object* owner,
            const std::string& touchTag) {
    item.setParent(nullptr, true);
    if (particle) {
        particle->transform().setPosition(item.position());
        particle->play();
    }
    vibrate(30);
    playClip(touchTag, 1.f, randomRange(0.95f, 1.1f));
    squash(item, owner);
}

void throwToMouth(engine::GameObject& item, const engine::Transform* mouth, const std::string& throwTag) {
    // Ends a squash still in progress, so its scale steps do not compete with the shrinking in
    // throwInto.
    engine::tween::kill(&item);
    playClip(throwTag, randomRange(0.7f, 0.8f), randomRange(0.95f, 1.1f));
    throwInto(item, mouth ? mouth->position() : item.transform().position());
}

void squash(engine::Transform& t, engine::Object* owner) {
    engine::Transform* tr = &t;
    // Three chained stages of 0.05, 0.1 and 0.05 s, 0.2 s in total. The x and y tweens of the
    // middle stage run together with equal length, so only the y tween needs to start the last
    // stage.
    engine::tween::scale(t, 1.3f, 0.05f).onComplete(owner, [tr, owner] {
        engine::tween::scaleX(*tr, 1.5f, 0.1f);
        engine::tween::scaleY(*tr, 1.1f, 0.1f).onComplete(owner, [tr] { engine::tween::scale(*tr, 1.3f, 0.05f); });
    });
}

void throwInto(engine::GameObject& item, engine::Vec3 mouth) {
    engine::Transform& t = item.transform();
    engine::GameObject* g = &item;
    // The jump and the shrink both last 0.5 s, so the item is deactivated just as it lands.
    engine::tween::jump(t, mouth, 3.f, 1, 0.5f);
    engine::tween::scale(t, 0.f, 0.5f).setEase(engine::Ease::InBack).onComplete(g, [g] { g->setActive(false); });
}

void shakeRefused(engine::Transform& button) {
    engine::tween::kill(&button.gameObject());
    // Starting from a fixed 1.25 keeps repeated presses from beginning at a half-shrunk size.
    button.setLocalScale({1.25f, 1.25f, 1.25f});
    engine::tween::scale(button, 0.9f, 0.12f).setLoops(2, engine::LoopType::Yoyo);
}

// Both scales are reset first, so buying again quickly does not build on a swollen icon or a
// dipped button. The button is optional; without it only the icon animates.
void celebrateBuy(engine::Transform& icon, engine::Transform* button) {
    engine::tween::kill(&icon.gameObject());
    icon.setLocalScale({1, 1, 1});
    if (button) {
        engine::tween::kill(&button->gameObject());
        button->setLocalScale({1.25f, 1.25f, 1.25f});
    }
    engine::tween::scale(icon, 1.5f, 0.12f).setLoops(2, engine::LoopType::Yoyo);
    if (!button) return;
    engine::GameObject* b = &button->gameObject();
    engine::tween::scale(*button, 0.9f, 0.12f).onComplete(b, [b] {
        playClip("unlock", 0.25f);
        engine::tween::scale(b->transform(), 1.25f, 0.12f);
    });
}

}  // namespace care
