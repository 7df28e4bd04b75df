#pragma once
// Base of everything a Ref can point at: game objects and components.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    /// Copies start alive with a new identity; the shared-from-this link is never copied.
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { noteDeath(); }

    /// False once the object has been destroyed (at the end of the frame of the destroy call).
    [[nodiscard]] bool alive() const { return alive_; }
    /// A number unique over the run; owners of sequences and delayed calls are keyed by it.
    [[nodiscard]] std::uint64_t instanceId() const { return id_; }

    /// Counts deaths (destroyed or freed objects) over the run: while it stands still, no raw
    /// pointer to an object that was alive when it was read can have gone stale.
    [[nodiscard]] static std::uint64_t deaths() { return deaths_.load(std::memory_order_relaxed); }

protected:
    friend class World;
    friend class GameObject;
    void markDead() {
        if (!alive_) return;
        alive_ = false;
        noteDeath();
    }
    bool alive_ = true;
    std::uint64_t id_ = nextId();

private:
    static std::uint64_t nextId();
    static void noteDeath() { deaths_.fetch_add(1, std::memory_order_relaxed); }
    inline static std::atomic<std::uint64_t> deaths_{0};
};

}  // namespace engine
