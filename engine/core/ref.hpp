#pragma once
// Weak handles to objects and components. A Ref reads as empty once its target is destroyed.
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class RefBase;

/// While a copy of an object tree is made, Refs copied inside it are recorded so that the copier
/// can point those aimed into the original tree at the copy instead.
class RefRemapScope {
public:
    RefRemapScope();
    ~RefRemapScope();
    RefRemapScope(const RefRemapScope&) = delete;
    RefRemapScope& operator=(const RefRemapScope&) = delete;
    static RefRemapScope* current();
    void record(RefBase* ref) { refs_.insert(ref); }
    void forget(RefBase* ref) { refs_.erase(ref); }
    [[nodiscard]] const std::unordered_set<RefBase*>& recorded() const { return refs_; }

private:
    std::unordered_set<RefBase*> refs_;
    RefRemapScope* previous_;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(Object* o) { assign(o); }
    RefBase(const RefBase& o) : weak_(o.weak_), raw_(o.raw_) {
        if (auto* s = RefRemapScope::current()) s->record(this);
    }
    ~RefBase() {
        if (auto* s = RefRemapScope::current()) s->forget(this);
    }
    RefBase& operator=(const RefBase& o) {
        weak_ = o.weak_;
        raw_ = o.raw_;
        return *this;
    }
    /// The target, or nullptr once it is destroyed.
    [[nodiscard]] Object* object() const {
        if (!raw_ || weak_.expired() || !raw_->alive()) return nullptr;
        return raw_;
    }
    /// The target even if it has been destroyed but not yet freed (for remapping only).
    [[nodiscard]] Object* rawObject() const { return weak_.expired() ? nullptr : raw_; }
    void assign(Object* o) {
        raw_ = o;
        if (o) {
            weak_ = o->weak_from_this();
        } else {
            weak_.reset();
        }
    }

protected:
    std::weak_ptr<Object> weak_;
    Object* raw_ = nullptr;
};

template <typename T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* t) : RefBase(toObject(t)) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& u) : RefBase(toObject(static_cast<T*>(u.get()))) {}

    [[nodiscard]] T* get() const {
        Object* o = object();
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(o);
        } else {
            return dynamic_cast<T*>(o);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    static Object* toObject(T* t) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return t;
        } else {
            return dynamic_cast<Object*>(t);
        }
    }
};

}  // namespace engine
