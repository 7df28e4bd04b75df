#pragma once
// UI pointer events. A component receives them by also deriving from the handler interfaces
// it cares about; the UI event system (ui_event_system.hpp) calls them at step 3 of the frame.
//
// Who gets what (one pointer: the mouse, or on touch screens the first finger):
// - enter / exit: every object from the element under the pointer up to its canvas, as the
//   pointer comes onto or leaves them. A touch enters on press and exits on release.
// - down: the nearest object (the element under the pointer or an ancestor) with a down handler.
// - up: that same object, wherever the pointer is released.
// - click: when the pointer is released over an object whose nearest click handler is the
//   object that took the press (so sliding off and releasing elsewhere does not click).
// - begin drag / drag / end drag: the nearest object with a drag handler, once the pointer has
//   moved beyond the drag threshold. Starting a drag of another object than the one pressed
//   (a scroll list under a button) sends the pressed object its up and cancels its click.
// Every enabled component of the object that implements the interface is called, in order.
#include "engine/base/math.hpp"

namespace engine {

class GameObject;

/// What a UI pointer handler is told.
struct UiPointerEvent {
    Vec2 position{0, 0};       ///< screen pixels, bottom-left origin
    Vec2 delta{0, 0};          ///< movement since the last event, pixels
    Vec2 pressPosition{0, 0};  ///< where the press went down
    bool fromTouch = false;
    bool dragging = false;
    GameObject* pressed = nullptr;  ///< the object that took the press, if any
    GameObject* over = nullptr;     ///< the element under the pointer, if any
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void onUiPointerEnter(const UiPointerEvent& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void onUiPointerExit(const UiPointerEvent& e) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void onUiPointerDown(const UiPointerEvent& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void onUiPointerUp(const UiPointerEvent& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void onUiPointerClick(const UiPointerEvent& e) = 0;
};
/// Told at the press when the object may be dragged (a scroll view stops coasting here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void onUiInitializePotentialDrag(const UiPointerEvent& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void onUiBeginDrag(const UiPointerEvent& e) = 0;
};
/// The object that has this handler is the one dragged.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void onUiDrag(const UiPointerEvent& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void onUiEndDrag(const UiPointerEvent& e) = 0;
};

}  // namespace engine
