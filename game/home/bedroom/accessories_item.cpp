/*
 * Runs one shop button through its locked, owned and worn states. onEnable fills in references the
 * scene left unset, reads the ownership and redraws; a press then goes to Buy while HasUnlocked is
 * false and to Wear afterwards. Buy charges the UICanvasManager wallet and records the ownership,
 * while Wear toggles the accessory object and asks the pet to save. Being worn is not stored here:
 * it is read from that object's active state.
 */
#include "game/home/bedroom/accessories_item.hpp"

#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/device_services.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/settings/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/home/bedroom/game_controller_pet_bethroom.hpp"
#include "game/home/shell/ui_canvas_manager.hpp"

namespace {
void playClip(const std::string& tag, float volume = 1.f) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayClip(tag, volume, 1.f);
}
void vibrate(int ms) {
    if (auto* d = engine::world().service<engine::DeviceServices>()) d->vibrate(ms);
}
/// Prices read as two digits at least ("05").
std::string priceText(int cost) { return (cost >= 0 && cost < 10 ? "0" : "") + std::to_string(cost); }

/// Rest scale of the buttons in the panel.
constexpr float kButtonScale = 1.25f;
/// Scale an accessory is put on at.
constexpr float kWornScale = 2.1f;
}  // namespace

// The registered enumerator name is also the stored key, so changing it would make earlier
// purchases read as locked. GameControllerPetBethroom writes "Hat" and "Ribbon" as literals and
// must match.
std::string AccessoriesItem::key() const { return engine::enumName(type); }

// The pet's slots follow another order than the enum: Hat is 1 in the enum but slot 2 on the pet.
// Casting the type to an index would swap hat and ribbon.
int AccessoriesItem::petSlot() const {
    switch (type) {
        case AccessoryType::Glasses: return 0;
        case AccessoryType::Ribbon: return 1;
        case AccessoryType::Hat: return 2;
    }
    return 0;
}

// Gives nullptr for a button without children, so callers test the result before animating it.
engine::Transform* AccessoriesItem::child0() {
    return transform().childCount() > 0 ? transform().child(0) : nullptr;
}

void AccessoriesItem::onEnable() {
    if (!spriteCoin)
        if (engine::UiImage* img = imgBtn.get(); img && img->transform().childCount() > 0)
            spriteCoin = img->transform().child(0)->gameObject().getComponent<engine::UiImage>();
    // The pet is looked up before the accessory, which is taken from the pet's slots.
    if (!pet) pet = world().findObjectOfType<Pet>();
    if (!Accessory)
        if (Pet* p = pet.get()) Accessory = p->accessories[static_cast<std::size_t>(petSlot())];
    // A key never written reads as 0, so the item starts locked. IsFree overrides the stored value
    // without writing to the settings.
    HasUnlocked = world().settings().getInt(key(), 0) == 1 || IsFree;
    UpdateUI();
    // The bedroom is usually off screen, and so inactive: look among inactive objects too.
    if (!controllerBeth) controllerBeth = world().findObjectOfType<GameControllerPetBethroom>(true);
}

void AccessoriesItem::UpdateUI() {
    if (engine::UiImage* coin = spriteCoin.get()) coin->gameObject().setActive(!HasUnlocked);
    if (engine::TextDisplay* t = textCost.get()) t->setText(HasUnlocked ? "" : priceText(cost));
    if (engine::UiImage* img = imgBtn.get()) img->sprite = BtnsType[HasUnlocked ? 1 : 0];
    // The mark needs ownership as well as an active object, so an accessory active on the pet
    // while still locked shows none.
    if (engine::GameObject* mark = wornMark.get())
        mark->setActive(HasUnlocked && Accessory && Accessory->activeSelf());
}

void AccessoriesItem::BuyItem() {
    if (HasUnlocked) {
        Wear();
    } else {
        Buy();
    }
}

void AccessoriesItem::Wear() {
    engine::Transform& button = transform();
    // Back to the rest scale first, so a press in mid-bounce again runs 1.25 to 1.5 and back in
    // 0.24 s. Starting from 1.4 would make the yoyo return to 1.4.
    button.setLocalScale(engine::Vec3(kButtonScale));
    engine::tween::kill(&button);
    engine::tween::scale(button, 1.5f, 0.12f).setLoops(2, engine::LoopType::Yoyo);

    engine::GameObject* acc = Accessory.get();
    // With no accessory the button still bounces, but nothing is toggled, saved or played.
    if (!acc) {
        engine::log::warning("AccessoriesItem ", key(), ": no accessory on the pet to put on");
        return;
    }
    const bool shown = !acc->activeSelf();
    acc->setActive(shown);
    if (shown) {
        // Grows from nothing to 2.1. OutBack overshoots that size briefly before settling.
        acc->transform().setLocalScale(engine::Vec3(0.f));
        engine::tween::kill(&acc->transform());
        engine::tween::scale(acc->transform(), kWornScale, 0.5f).setEase(engine::Ease::OutBack);
        playClip("wow" + std::to_string(world().random().range(1, 3)));
        if (engine::ParticleSystem* ps = changeClothesEffect(*acc)) ps->play();
        if (GameControllerPetBethroom* beth = controllerBeth.get()) beth->SetAnimation(Pet::Animations::HAPPY);
    }
    // Saving follows setActive, so the pet is asked to save once the new state is in place.
    if (Pet* p = pet.get()) p->SaveAccesories();
    UpdateUI();
    vibrate(shown ? 35 : 25);
    playClip(shown ? "place" : "remove");
}

engine::ParticleSystem* AccessoriesItem::changeClothesEffect(engine::GameObject& acc) {
    if (!particleOnChangeClothes && !ownEffect_ && pet) {
        // The scene gave no effect: a sparkle of our own beside the pet, made once.
        ownEffect_ = true;
        std::vector<engine::LoadError> errors;
        if (engine::GameObject* fx =
                engine::defaultSceneLoader().instantiateTemplate(world(), "fx_sparkles", &pet->transform(), errors))
            particleOnChangeClothes = fx->getComponent<engine::ParticleSystem>();
        for (const auto& e : errors) engine::log::warning("AccessoriesItem: ", e.text());
    }
    engine::ParticleSystem* ps = particleOnChangeClothes.get();
    // Only the sparkle made here is moved to the accessory; an effect supplied by the scene keeps
    // its own position.
    if (ps && ownEffect_) {
        engine::Vec3 at = acc.transform().position();
        at.z = -1.f;
        ps->transform().setPosition(at);
    }
    return ps;
}

void AccessoriesItem::Buy() {
    engine::Transform& button = transform();
    engine::Transform* icon = child0();
    UICanvasManager* wallet = UICanvasManager::Instance.get();
    if (!wallet) engine::log::warning("AccessoriesItem ", key(), ": no coin wallet in the scene; nothing bought");
    // Presses in quick succession restart the animation instead of stacking tweens.
    engine::tween::kill(&button);
    if (icon) engine::tween::kill(icon);

    // Without a wallet this takes the same path as a refused purchase: error sound, smaller
    // bounce, ownership unchanged.
    if (wallet && wallet->TryBuy(cost)) {
        vibrate(35);
        playClip("buy");
        // Ownership is set and stored before the animation plays, so it does not depend on the
        // tweens finishing, and the next press already goes to Wear.
        HasUnlocked = true;
        world().settings().setInt(key(), 1);
        if (icon) engine::tween::scale(*icon, 1.25f, 0.25f);
        // The button grows from 1.25 to 1.5 and returns, 0.25 s each way. The "unlock" clip waits
        // for the peak, a quarter of a second after "buy".
        engine::tween::scale(button, 1.5f, 0.25f).onComplete(this, [this] {
            playClip("unlock", 0.25f);
            if (engine::Transform* c = child0()) engine::tween::scale(*c, 1.f, 0.25f);
            engine::tween::scale(transform(), kButtonScale, 0.25f);
        });
        UpdateUI();
        return;
    }
    vibrate(40);
    engine::tween::scale(button, 1.4f, 0.25f).onComplete(this, [this] {
        if (engine::Transform* c = child0()) engine::tween::scale(*c, 1.f, 0.25f);
        engine::tween::scale(transform(), kButtonScale, 0.25f);
    });
    playClip("error");
}

namespace game {
// BuyItem is registered as an operation so that the button can be bound to it by name.
void registerAccessoriesItem(engine::TypeRegistry& registry) {
    registry.add<AccessoriesItem>("AccessoriesItem")
        .field("type", &AccessoriesItem::type)
        .field("cost", &AccessoriesItem::cost)
        .field("textCost", &AccessoriesItem::textCost)
        .field("imgBtn", &AccessoriesItem::imgBtn)
        .field("BtnsType", &AccessoriesItem::BtnsType)
        .field("Accessory", &AccessoriesItem::Accessory)
        .field("particleOnChangeClothes", &AccessoriesItem::particleOnChangeClothes)
        .field("IsFree", &AccessoriesItem::IsFree)
        .field("spriteCoin", &AccessoriesItem::spriteCoin)
        .field("wornMark", &AccessoriesItem::wornMark)
        .field("HasUnlocked", &AccessoriesItem::HasUnlocked)
        .field("controllerBeth", &AccessoriesItem::controllerBeth)
        .field("pet", &AccessoriesItem::pet)
        .op("BuyItem", &AccessoriesItem::BuyItem)
        .op("UpdateUI", &AccessoriesItem::UpdateUI);
}
}  // namespace game
