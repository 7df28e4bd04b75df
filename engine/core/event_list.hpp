#pragma once
// Callbacks bound weakly to their owner, and ordered event lists of them.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

/// A callable with an identity (so it can be removed again) and an optional owner; once the owner
/// is destroyed, calling it does nothing.
template <typename... Args>
class Callback {
public:
    Callback() = default;
    /// A free callable; every such construction has an identity of its own.
    Callback(std::function<void(Args...)> fn) : fn_(std::move(fn)), token_(nextToken()) {}
    /// A callable owned by `owner`, compared by `key` (use the same key to remove it later).
    Callback(Object* owner, std::function<void(Args...)> fn, std::uint64_t key)
        : fn_(std::move(fn)), token_(key) {
        setOwner(owner);
    }

    /// Binds a member function of an object weakly; two binds of the same object and member are equal.
    template <typename T>
    static Callback bind(T* obj, void (T::*method)(Args...)) {
        Callback c;
        c.fn_ = [obj, method](Args... a) { (obj->*method)(a...); };
        c.setOwner(obj);
        c.target_ = obj;
        static_assert(sizeof(method) <= sizeof(c.method_));
        std::memcpy(c.method_.data(), &method, sizeof(method));
        return c;
    }

    /// Whether calling it would run something.
    [[nodiscard]] bool valid() const {
        if (!fn_) return false;
        if (!owned_) return true;
        auto o = owner_.lock();
        return o && o->alive();
    }
    void operator()(Args... args) const {
        if (valid()) fn_(args...);
    }
    friend bool operator==(const Callback& a, const Callback& b) {
        if (a.target_ || b.target_) return a.target_ == b.target_ && a.method_ == b.method_;
        return a.token_ == b.token_;
    }

private:
    void setOwner(Object* owner) {
        if (!owner) return;
        owner_ = owner->weak_from_this();
        owned_ = true;
    }
    static std::uint64_t nextToken() {
        static std::uint64_t t = 0;
        return ++t;
    }
    std::function<void(Args...)> fn_;
    std::weak_ptr<Object> owner_;
    bool owned_ = false;
    const void* target_ = nullptr;
    std::array<unsigned char, 16> method_{};
    std::uint64_t token_ = 0;
};

/// Handlers in the order they were added; the same handler may be added twice; removing takes the
/// most recently added occurrence; a dispatch runs over a snapshot, so handlers may add or remove
/// handlers (themselves included) safely. Copies start empty: handlers belong to the live object.
template <typename... Args>
class EventList {
public:
    using Handler = Callback<Args...>;
    EventList() = default;
    EventList(const EventList&) {}
    EventList& operator=(const EventList&) { return *this; }

    void add(Handler h) { handlers_.push_back(std::move(h)); }
    /// Removes the most recently added equal handler; false if there was none.
    bool remove(const Handler& h) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (*it == h) {
                handlers_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    void clear() { handlers_.clear(); }
    [[nodiscard]] std::size_t size() const { return handlers_.size(); }
    [[nodiscard]] bool empty() const { return handlers_.empty(); }
    void invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& h : snapshot) h(args...);
    }
    EventList& operator+=(Handler h) {
        add(std::move(h));
        return *this;
    }
    EventList& operator-=(const Handler& h) {
        remove(h);
        return *this;
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace engine
