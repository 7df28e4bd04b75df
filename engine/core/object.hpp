#pragma once
// Base of everything a Ref can point at: game objects and components.
#include <memory>
#include <string>

namespace engine {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    /// Copies start alive with a new identity; the shared-from-this link is never copied.
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    /// False once the object has been destroyed (at the end of the frame of the destroy call).
    [[nodiscard]] bool alive() const { return alive_; }
    /// A number unique over the run; owners of sequences and delayed calls are keyed by it.
    [[nodiscard]] std::uint64_t instanceId() const { return id_; }

protected:
    friend class World;
    friend class GameObject;
    bool alive_ = true;
    std::uint64_t id_ = nextId();

private:
    static std::uint64_t nextId();
};

}  // namespace engine
