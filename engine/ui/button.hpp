#pragma once
// A UI button: fires onClick when a press that began on it is released on it. While pressed
// it tints its graphic and shrinks a little (things a child touches should answer); sliding
// off undoes both, sliding back on restores them, and releasing elsewhere fires nothing.
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    /// Off: presses give no feedback and fire nothing (the button still blocks the ray-cast).
    bool interactable = true;
    ActionList onClick;
    /// The graphic tinted by the button's state; the Graphic on its own object when unset.
    Ref<Graphic> targetGraphic;
    /// Tint the target graphic by state.
    bool tint = true;
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Scale while pressed, relative to the rest scale; 1 switches the feedback off.
    float pressedScale = 0.92f;
    /// Seconds (real time) of the tint and scale changes.
    float fadeDuration = 0.08f;

    Button() = default;
    Button(const Button& o);

    void awake() override;
    void onDisable() override;
    void update() override;

    /// Interactable, and no CanvasGroup above it says otherwise.
    [[nodiscard]] bool isInteractable() const;
    /// A press is held on it and the pointer is on it, or a key holds it (KeyButton).
    [[nodiscard]] bool isPressed() const { return (down_ && inside_) || keyHeld_; }
    /// Shows the button pressed while a key holds it (fires nothing by itself).
    void setHeldByKey(bool held) { keyHeld_ = held; }
    /// Fires onClick as a click would, if the button is interactable and active.
    void press();

    void onUiPointerDown(const UiPointerEvent& e) override;
    void onUiPointerUp(const UiPointerEvent& e) override;
    void onUiPointerClick(const UiPointerEvent& e) override;
    void onUiPointerEnter(const UiPointerEvent& e) override;
    void onUiPointerExit(const UiPointerEvent& e) override;

private:
    [[nodiscard]] Graphic* graphic() const;
    [[nodiscard]] Color targetTint() const;
    void applyScale(float k);
    void settle();

    bool down_ = false;
    bool inside_ = false;
    bool keyHeld_ = false;
    bool mouseHover_ = false;
    Color tint_ = Color::white();
    float scaleK_ = 1.f;
    Vec3 restScale_{1, 1, 1};
    bool scaled_ = false;
};

void registerButton(TypeRegistry& registry);

}  // namespace engine
