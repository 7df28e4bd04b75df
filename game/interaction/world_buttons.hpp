#pragma once
// Buttons that use the engine's own press notices instead of the touch dispatchers.
// ButtonWorld: a sprite with a collider that plays a sound, gives feedback, waits and fires
// onTouched; a static gate keeps every world button still while a skeleton button plays its
// press animation. TouchButtonExtend: a hold button on a UI element or a world collider.
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/base/math.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/pointer_events.hpp"

class ButtonWorld : public engine::Behaviour {
public:
    enum class TypeButtonWorld { None = 0, SpriteSwap = 1, ScaleAnimation = 2, SpineSkeleton = 3 };

    TypeButtonWorld type = TypeButtonWorld::None;
    /// Uniform scale to pulse to (ScaleAnimation).
    float scale = 1.1f;
    /// Seconds between the press and onTouched.
    float time = 0.1f;
    /// Atlas sprite shown while pressed ("" = none), whatever the type.
    std::string pressedSprite;
    engine::ActionList onTouched;

    /// False while a SpineSkeleton button's press sequence runs; every ButtonWorld ignores
    /// presses then. Shared by all world buttons; starts true and survives scene changes.
    static bool corrutineFinished;

    ButtonWorld() = default;
    ButtonWorld(const ButtonWorld& o);

    void start() override;
    void onPointerDown() override;
    void onPointerUp() override;
    void onDisable() override;
    void onDestroy() override;

    /// The press sequence: waits `time`, lets a skeleton button go back to idle, fires onTouched.
    engine::Sequence action();

private:
    friend void registerWorldButtons(engine::TypeRegistry&);
    void reopenGate();

    engine::Vec3 originalScale{1, 1, 1};
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::string normalSprite;
    engine::Ref<engine::AudioSource> Audio;
    bool closedGate_ = false;  // this button's press sequence holds the gate shut
};

class TouchButtonExtend : public engine::Behaviour,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerExitHandler {
public:
    /// True while a UI pointer press on the element is held.
    bool pressed = false;
    /// True while a world press on the collider is held.
    bool istouching = false;
    engine::ActionList onPressed;
    engine::ActionList onPressBegan;
    engine::ActionList onPressEnded;

    void onPointerDown() override;
    void onPointerUp() override;
    void onUiPointerDown(const engine::UiPointerEvent& e) override;
    void onUiPointerUp(const engine::UiPointerEvent& e) override;
    void onUiPointerExit(const engine::UiPointerEvent& e) override;
    /// Fires onPressed once for a held UI press and once more for a held world press.
    void update() override;

private:
    void endUiPress();
};

ENGINE_ENUM_NAMES(ButtonWorld::TypeButtonWorld, {"None", ButtonWorld::TypeButtonWorld::None},
                  {"SpriteSwap", ButtonWorld::TypeButtonWorld::SpriteSwap},
                  {"ScaleAnimation", ButtonWorld::TypeButtonWorld::ScaleAnimation},
                  {"SpineSkeleton", ButtonWorld::TypeButtonWorld::SpineSkeleton});

void registerWorldButtons(engine::TypeRegistry& registry);
