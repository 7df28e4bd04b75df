#pragma once
// Components and behaviours: the lifecycle hooks the engine calls, sequences and delayed calls.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/event_list.hpp"
#include "engine/core/object.hpp"
#include "engine/sequence/sequence.hpp"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider2D;
class Collision2D;

class Component : public Object {
public:
    Component() = default;
    /// A copy keeps the fields but none of the engine's run-time state (it is a new component).
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    [[nodiscard]] GameObject& gameObject() const { return *gameObject_; }
    /// Null only while the component is not attached yet.
    [[nodiscard]] GameObject* gameObjectPtr() const { return gameObject_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    /// Enabling or disabling runs onEnable / onDisable when the object is active.
    void setEnabled(bool e);
    /// Active in the hierarchy, enabled, and not destroyed.
    [[nodiscard]] bool isActiveAndEnabled() const;

    // Lifecycle, in the order the engine calls them (see docs/ARCHITECTURE.md).
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider2D&) {}
    virtual void onTriggerStay(Collider2D&) {}
    virtual void onTriggerExit(Collider2D&) {}
    virtual void onCollisionEnter(Collision2D&) {}
    virtual void onCollisionExit(Collision2D&) {}
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}
    virtual void onPointerUpAsButton() {}
    virtual void onPointerExit() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    /// Starts a timed sequence owned by this component; it runs at once up to its first wait.
    SequenceHandle startSequence(Sequence seq, std::string name = {});
    /// Stops the sequence if it is still running and clears the handle.
    void stopSequence(SequenceHandle& handle);
    /// Stops every running sequence of this component started under `name`.
    void stopSequence(std::string_view name);
    void stopAllSequences();
    [[nodiscard]] bool isSequenceRunning(SequenceHandle handle) const;

    /// Calls `fn` after `delay` game seconds, under `name`.
    void invoke(std::string name, float delay, std::function<void()> fn);
    /// Calls `fn` after `delay` and then every `rate` game seconds.
    void invokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    [[nodiscard]] bool isInvoking(std::string_view name) const;

    /// A weak callback to a member of this component (it does nothing once the component is gone).
    template <typename T, typename... Args>
    Callback<Args...> bind(void (T::*method)(Args...)) {
        return Callback<Args...>::bind(static_cast<T*>(this), method);
    }

    /// Whether the engine calls update/lateUpdate/fixedUpdate/start at all (transforms don't).
    [[nodiscard]] virtual bool receivesFrameCalls() const { return true; }
    /// Whether contact callbacks (trigger and collision) are sent to it at all. Read once, when
    /// the component is attached; types that answer false never hear contacts, even from a
    /// subclass.
    [[nodiscard]] virtual bool receivesContacts() const { return true; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran without a matching onDisable
    bool destroyRequested_ = false;
    std::size_t frameSlot_ = static_cast<std::size_t>(-1);
};

/// Base of the game's scripts; everything lives in Component, the name says what it is for.
class Behaviour : public Component {};

}  // namespace engine
