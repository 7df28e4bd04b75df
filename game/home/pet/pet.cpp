/*
 * Runs the home pet: its needs, its mood and its reactions. Load reads the needs and accessories
 * from the settings, update lowers health and happiness, and ReturnActualState picks the looping
 * mood from the needs. A reaction is a sequence that clears canChangeAnim, so the mood cannot
 * replace it, and sets it again when it ends. A low dirty value also starts mud placing, and the
 * wash pool reports removed elements to onRemoveWashElement, which completes the stages of a wash.
 * SetPrefs writes the needs back.
 */
#include "game/home/pet/pet.hpp"

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/settings/settings_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/home/pet/fixed_skeleton_utility_eye_constraint.hpp"
#include "game/home/bathroom/game_controller_pet_bathroom.hpp"
#include "game/home/pet/pet_look_target.hpp"
#include "game/home/bathroom/wash_item.hpp"
#include "game/home/bathroom/wash_object_pooling.hpp"

namespace {
void playClip(const std::string& tag, float volume, float pitch) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayClip(tag, volume, pitch);
}
float randomRange(float a, float b) { return engine::world().random().range(a, b); }
void playParticle(const engine::Ref<engine::ParticleSystem>& p) {
    if (engine::ParticleSystem* ps = p.get()) ps->play();
}
constexpr int kMudPatches = 15;
}  // namespace

// Static, so the needs are shared by every Pet, and the Load of any one overwrites them.
float Pet::food = 0;
float Pet::health = 0;
float Pet::happines = 0;
float Pet::energy = 0;
float Pet::dirty = 0;
float Pet::x = 0;

// The enum name is part of the stored key, so renaming a status would leave its saved value
// behind.
std::string Pet::KeyOf(Status s) { return engine::enumName(s) + "-pet"; }

void Pet::awake() { Load(); }

// enabledNow_ lets onRemoveWashElement tell a washed-off element from one that goes away with the
// pet.
void Pet::onEnable() { enabledNow_ = true; }

void Pet::onDisable() { enabledNow_ = false; }

void Pet::Load() {
    canChangeAnim = true;
    HasDirty = false;
    x = LoseValueX;
    setupSequence_ = startSequence(FirstFrameSetup(), "FirstFrameSetup");

    auto& s = world().settings();
    // Taken as stored: out-of-range values are brought back by the decay, not here.
    food = s.getFloat(KeyOf(Status::food), 100.f);
    health = s.getFloat(KeyOf(Status::health), 100.f);
    happines = s.getFloat(KeyOf(Status::happiness), 100.f);
    energy = s.getFloat(KeyOf(Status::energy), 100.f);
    // Counts cleanliness: 100 is clean, 10 or less is dirty, and removing the last soap puts it
    // back to 100.
    dirty = s.getFloat(KeyOf(Status::dirty), 100.f);

    glasses = s.getInt(KEY_GLASSES, 0) == 1;
    ribbon = s.getInt(KEY_RIBBON, 0) == 1;
    hat = s.getInt(KEY_HAT, 0) == 1;
    // Same order as accessories and as the keys in SaveAccesories; changing one alone would swap
    // what the pet wears.
    const bool worn[3] = {glasses, ribbon, hat};
    for (int i = 0; i < 3; ++i)
        if (auto* a = accessories[static_cast<std::size_t>(i)].get()) a->setActive(worn[i]);

    ReturnActualState();
}

engine::Sequence Pet::FirstFrameSetup() {
    // The wash pool fills itself when it first runs; connect once its elements exist.
    co_await engine::nextFrame();
    ConnectWashElements();
}

void Pet::ConnectWashElements() {
    if (WashObjectPooling* pool = WashObjectPooling::current())
        pool->setDisableCallback(bind(&Pet::onRemoveWashElement));
}

void Pet::StartMudSpawning() { mudSequence_ = startSequence(MudSpawning(), "MudSpawning"); }

engine::Sequence Pet::MudSpawning() {
    co_await engine::nextFrame();
    mudPlaced = 0;
    WashObjectPooling* pool = WashObjectPooling::current();
    if (!pool) {
        engine::log::warning("Pet: no wash pool in the scene; no mud on the pet");
        co_return;
    }
    while (true) {
        const engine::Transform* a = vertexA.get();
        const engine::Transform* b = vertexB.get();
        if (!a || !b) {
            engine::log::warning("Pet: the mud area (vertexA, vertexB) is not set");
            co_return;
        }
        const engine::Vec3 pa = a->position(), pb = b->position();
        // The ranges take vertexA as the upper left corner of the area and vertexB as the lower
        // right.
        const float x = randomRange(pa.x, pb.x);
        const float y = randomRange(pb.y, pa.y);
        const engine::RaycastHit2D hit = engine::Physics2D::raycastPoint(world(), {x, y});
        if (hit && hit.gameObject()->compareTag(PET_TAG)) {
            pool = WashObjectPooling::current();
            engine::GameObject* mud = pool ? pool->GetObjPool(WashObjectPooling::MUD) : nullptr;
            if (!mud) co_return;
            mud->transform().setPosition({x, y, -1.f});
            mud->transform().setParent(ParentObjs.get(), true);
            mud->setActive(true);
            ++mudPlaced;
        }
        // One try a frame: without the wait, an area that never meets the pet would hang the game
        // in this loop. Misses place nothing, so the 15 patches take at least 15 frames.
        co_await engine::endOfFrame();
        if (mudPlaced >= kMudPatches) co_return;
    }
}

// The list checks need an element to have left its active list before this call, or the last one
// would not count as last.
void Pet::onRemoveWashElement(WashElement::WashType type) {
    // Elements that go with the pet (hidden, or the home left for a minigame) finish nothing.
    if (!enabledNow_ || !gameObject().activeInHierarchy()) return;
    switch (type) {
        case WashElement::WashType::Mud:
            // Returning here skips the happy reaction as well, so mud and soap cheer only at the
            // last piece.
            if (!WashElement::mudsActive.empty()) return;
            WashItem::mudComplete = true;
            playClip("complete", 1, 1);
            if (!particleOnComplete.empty()) playParticle(particleOnComplete[0]);
            break;
        case WashElement::WashType::Soap:
            if (!WashElement::soapActive.empty()) return;
            playClip("complete", 1, 1);
            dirty = 100;
            SetPrefs();
            if (particleOnComplete.size() > 1) playParticle(particleOnComplete[1]);
            break;
        case WashElement::WashType::Water:
            // Every drop cheers; only the last one finishes the wash.
            if (WashElement::waterActive.empty()) {
                playClip("complete", 1, 1);
                // Called through a copy, so the callee may replace or clear finishWashCallback
                // while it runs.
                FinishWashCallback cb = finishWashCallback;
                cb();
            }
            break;
    }
    // The pet is checked again because the finish callback may have hidden it. While a reaction
    // holds canChangeAnim, further drops do not restart the cheer.
    if (canChangeAnim && enabledNow_ && gameObject().activeInHierarchy()) startSequence(SetAnim(Animations::HAPPY), "SetAnim");
}

// ------------------------------------------------------------------ reactions

engine::Sequence Pet::SetAnim(std::string anim) {
    // Held until the end of the sequence. The name is taken by value because the sequence outlives
    // the call that started it.
    canChangeAnim = false;
    currentAnimation = anim;
    engine::SkeletonAnimation* s = skeletonAnimationPet.get();
    if (s) s->setAnimation(0, anim, true);
    playClip(anim, 1, 1);
    // Two full loops: a 1.5 s clip holds the pet for 3 s. Without a skeleton the length is 0.
    co_await engine::wait(s ? 2.f * s->animationLength(anim) : 0.f);
    canChangeAnim = true;
    ReturnActualState();
}

void Pet::SetAnimationReturn(std::string Anim) {
    stopSequence(changingAnim);
    // A stopped sequence never reaches the line that gives canChangeAnim back, so it is given back
    // here before the new one takes it.
    canChangeAnim = true;
    changingAnim = startSequence(SetAnim(std::move(Anim)), "SetAnim");
}

void Pet::EatingAnim() {
    stopSequence(corutineEating);
    corutineEating = startSequence(EatingAnimation(), "EatingAnimation");
}

engine::Sequence Pet::EatingAnimation() {
    // Keeps the mood off for 0.4 + 0.5 + 1 = 1.9 s in all.
    SetForceLoopAnim(Animations::HUNGRY, false);
    co_await engine::wait(0.4f);
    SetForceLoopAnim(Animations::EAT, false);
    playParticle(particleEat);
    playClip("bite", randomRange(0.8f, 1.f), randomRange(0.9f, 1.2f));
    co_await engine::wait(0.5f);
    playClip("eating", randomRange(0.8f, 1.f), randomRange(0.9f, 1.2f));
    co_await engine::wait(1.f);
    canChangeAnim = true;
    ReturnActualState();
}

void Pet::SurpingAnim(std::string type, engine::Ref<engine::ParticleSystem> particleOnUse) {
    stopSequence(SurpingCorutine);
    SurpingCorutine = startSequence(SurpinggAnimation(std::move(particleOnUse), std::move(type)), "SurpinggAnimation");
}

engine::Sequence Pet::SurpinggAnimation(engine::Ref<engine::ParticleSystem> particleUse, std::string type) {
    SetForceLoopAnim(Animations::HUNGRY, false);
    co_await engine::wait(0.4f);
    SetForceLoopAnim(Animations::EAT, false);
    playParticle(particleSlop);
    playClip("slurp", randomRange(0.8f, 1.f), randomRange(0.9f, 1.2f));
    co_await engine::wait(0.25f);
    playClip("drink", randomRange(0.3f, 0.6f), randomRange(1.05f, 1.2f));
    co_await engine::wait(1.f);
    // The potion's effect shows 1.65 s in (0.4 + 0.25 + 1), once the drinking is over; the mood is
    // free again one second later, at 2.65 s.
    playParticle(particleUse);
    playClip("plop", 1, 1);
    playClip(type + "-use", 0.25f, 1);
    SetForceLoopAnim(Animations::SURPRISED, false);
    playClip("happy" + std::to_string(world().random().range(0, 2)), 1, 1);
    co_await engine::wait(1.f);
    canChangeAnim = true;
    ReturnActualState();
}

// Leaves canChangeAnim as the stopped reaction had it, usually false, so the caller must start
// another reaction or free it; until then the mood stays frozen.
void Pet::StopAllWatingAnims() {
    stopSequence(changingAnim);
    stopSequence(corutineEating);
    stopSequence(SurpingCorutine);
}

void Pet::update() {
    Decay(world().time().deltaTime());
    ReturnActualState();
}

void Pet::Decay(float dt) {
    // With LoseValueX 0.5, 2 s cost health 1, or 2 while dirty is 10 or less; happiness loses 2
    // either way. A need already at 0 is left alone.
    const float L = LoseValueX;
    if (health > 0) {
        const float m = dirty <= 10.f ? 2.f : 1.f;
        health = std::clamp(health - dt * L * m, 0.f, 100.f);
    }
    if (happines > 0) happines = std::clamp(happines - 2.f * L * dt, 0.f, 100.f);
}

void Pet::ReturnActualState() {
    if (!canChangeAnim) return;
    // The first match wins: dirty 50, food 8 and health 5 give HUNGRY, not SAD.
    const char* mood = Animations::IDLE;
    if (dirty <= 10.f) {
        // One start until HasDirty is cleared, as Load does; update comes here each frame and
        // would otherwise start mud placing every time.
        if (!HasDirty) {
            HasDirty = true;
                ++mudSpawnStarts;
            StartMudSpawning();
        }
        mood = Animations::DIRTY;
    } else if (food <= 10.f) {
        mood = Animations::HUNGRY;
    } else if (health <= 10.f || happines <= 10.f) {
        mood = Animations::SAD;
    } else if (energy <= 10.f) {
        mood = Animations::TIRED;
    }
    SetLoopAnim(mood);
}

void Pet::SetLoopAnim(std::string Anim) {
    // Without this test the calls from update would restart the loop each frame and it would never
    // play on.
    if (Anim == currentAnimation) return;
    currentAnimation = Anim;
    if (auto* s = skeletonAnimationPet.get()) s->setAnimation(0, Anim, true);
}

// Does not compare with the current animation, so a reaction starts from the beginning even when
// the same loop is playing. Passing canChange as false also locks the mood until canChangeAnim is
// set back.
void Pet::SetForceLoopAnim(std::string Anim, bool canChange) {
    canChangeAnim = canChange;
    currentAnimation = Anim;
    if (auto* s = skeletonAnimationPet.get()) s->setAnimation(0, Anim, true);
}

void Pet::SetPrefs() {
    auto& s = engine::world().settings();
    s.setFloat(KeyOf(Status::food), food);
    s.setFloat(KeyOf(Status::health), health);
    s.setFloat(KeyOf(Status::happiness), happines);
    s.setFloat(KeyOf(Status::energy), energy);
    s.setFloat(KeyOf(Status::dirty), dirty);
}

void Pet::SaveAccesories() {
    auto& s = world().settings();
    const char* keys[3] = {KEY_GLASSES, KEY_RIBBON, KEY_HAT};
    for (int i = 0; i < 3; ++i) {
        auto* a = accessories[static_cast<std::size_t>(i)].get();
        // Stores the object's own switch, so accessories of a hidden pet still count as worn; a
        // missing one is stored as 0.
        s.setInt(keys[i], a && a->activeSelf() ? 1 : 0);
    }
}

namespace game {
void registerPet(engine::TypeRegistry& registry) {
    registry.add<Pet>("Pet")
        .field("LoseValueX", &Pet::LoseValueX)
        .field("skeletonAnimationPet", &Pet::skeletonAnimationPet)
        .field("accessories", &Pet::accessories)
        .field("glasses", &Pet::glasses)
        .field("ribbon", &Pet::ribbon)
        .field("hat", &Pet::hat)
        .field("canChangeAnim", &Pet::canChangeAnim)
        .field("HasDirty", &Pet::HasDirty)
        .field("currentAnimation", &Pet::currentAnimation)
        .field("mudSpawnStarts", &Pet::mudSpawnStarts)
        .field("particleEat", &Pet::particleEat)
        .field("particleSlop", &Pet::particleSlop)
        .property<bool>("changingAnim", [](const Pet& p) { return p.isSequenceRunning(p.changingAnim); }, nullptr)
        .property<bool>("corutineEating", [](const Pet& p) { return p.isSequenceRunning(p.corutineEating); }, nullptr)
        .property<bool>("SurpingCorutine", [](const Pet& p) { return p.isSequenceRunning(p.SurpingCorutine); },
                        nullptr)
        .field("vertexA", &Pet::vertexA)
        .field("vertexB", &Pet::vertexB)
        .field("ParentObjs", &Pet::ParentObjs)
        .field("particleOnComplete", &Pet::particleOnComplete)
        .property<bool>("finishWashCallback", [](const Pet& p) { return p.finishWashCallback.valid(); }, nullptr)
        .field("mudPlaced", &Pet::mudPlaced)
        .staticField("food", &Pet::food)
        .staticField("health", &Pet::health)
        .staticField("happines", &Pet::happines)
        .staticField("energy", &Pet::energy)
        .staticField("dirty", &Pet::dirty)
        .staticField("x", &Pet::x)
        .op("SaveAccesories", &Pet::SaveAccesories)
        .op("ReturnActualState", &Pet::ReturnActualState)
        .op("SetLoopAnim", &Pet::SetLoopAnim)
        .op("SetForceLoopAnim", &Pet::SetForceLoopAnim)
        .op("SetAnimationReturn", &Pet::SetAnimationReturn)
        .op("SetAnim", 1,
            [](Pet& p, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
                // Not kept in changingAnim, so SetAnimationReturn and StopAllWatingAnims do not
                // stop a reaction started here.
                p.startSequence(p.SetAnim(engine::detail::argFromJson<std::string>(a, 0, r)), "SetAnim");
                return nullptr;
            })
        .op("EatingAnim", &Pet::EatingAnim)
        .op("SurpingAnim", 2,
            [](Pet& p, const std::vector<engine::Json>& a, engine::ReferenceResolver* r) -> engine::Json {
                p.SurpingAnim(engine::detail::argFromJson<std::string>(a, 0, r),
                              engine::detail::argFromJson<engine::Ref<engine::ParticleSystem>>(a, 1, r));
                return nullptr;
            })
        .op("StopAllWatingAnims", &Pet::StopAllWatingAnims)
        .op("onRemoveWashElement", &Pet::onRemoveWashElement)
        .op("SetPrefs", 0, [](Pet&, const std::vector<engine::Json>&, engine::ReferenceResolver*) -> engine::Json {
            Pet::SetPrefs();
            return nullptr;
        });
}

// Registers the pet's helper components; Pet itself is added by registerPet.
void registerPetParts(engine::TypeRegistry& registry) {
    registerFixedSkeletonUtilityEyeConstraint(registry);
    registerPetLookTarget(registry);
}
}  // namespace game
