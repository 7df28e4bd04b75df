#pragma once
// Base of the world objects a finger picks up and moves (wash tools, food, potions). It claims a
// touch that begins on its own collider, follows that one finger while it is held and lets go
// when it is lifted. With a 2D body on the object the drag goes through the physics engine and
// the body's rotation is locked for the drag.
#include "engine/base/math.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/interaction/touch_handler_interface.hpp"

class DragGameObject : public TouchHandlerInterface {
public:
    enum class DragType {
        Pivot = 0,  ///< the object's position is put exactly under the finger
        Delta = 1,  ///< the object keeps the offset it had from the finger when the touch began
    };
    /// Told at the end of a drag of a physics-bodied object, with the finger's last velocity.
    using OnEndDragCallback = engine::Callback<engine::Vec2>;

    DragGameObject() = default;
    DragGameObject(const DragGameObject& o);

    DragType dragType = DragType::Pivot;

    /// First run: the receiver registration, then the body lookup. Subclasses that override it
    /// call it first and do not replace it.
    void start() override;

    /// Claims the touch when it begins on this object's own collider and no finger drags it.
    void onTouchBegan(int touchFingerId, engine::Vec2 touchPosition) override;
    /// Moves the object while this finger drags it (moved and stationary fingers alike).
    void onTouchPressed(int touchFingerId, engine::Vec2 touchPosition) override;
    /// Ends the drag of this finger, wherever it is lifted.
    void onTouchEnded(int touchFingerId, engine::Vec2 touchPosition) override;
    void ontouchStationary(int, engine::Vec2) override {}
    void onTouchMoved(int, engine::Vec2) override {}

    /// True while a finger drags the object.
    [[nodiscard]] bool isTouch() const { return dragFingerId != -1; }
    /// Replaces the end-of-drag callback.
    void setOnEndDragCallback(OnEndDragCallback cb) { onEndDragCallback = std::move(cb); }

protected:
    /// The finger dragging the object, -1 when none; subclasses read and reset it.
    int dragFingerId = -1;
    /// Offset from the finger to the object, for Delta.
    engine::Vec2 touchDelta{0, 0};
    /// The 2D body on this object when it first ran, if any.
    engine::Ref<engine::Rigidbody2D> rigidbody2D;
    /// The body's type when the object first ran.
    engine::RigidbodyType2D rigidbodyType2D = engine::RigidbodyType2D::Dynamic;

private:
    friend void registerDragGameObject(engine::TypeRegistry&);
    /// Where the object goes for this touch: under the finger (plus touchDelta for Delta), own z.
    engine::Vec3 targetFor(engine::Vec2 touchPosition) const;

    OnEndDragCallback onEndDragCallback;
    engine::RaycastHit2D touchOn;
    engine::Vec3 positionTemp{0, 0, 0};
    engine::Vec2 lastTouchPosition{0, 0};
    engine::Vec2 finalVelocity{0, 0};
};

ENGINE_ENUM_NAMES(DragGameObject::DragType, {"Pivot", DragGameObject::DragType::Pivot},
                  {"Delta", DragGameObject::DragType::Delta});

void registerDragGameObject(engine::TypeRegistry& registry);
