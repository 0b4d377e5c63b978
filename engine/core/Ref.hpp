#pragma once
// Weak references to scene objects and components. The engine frees an object at the end of the
// frame in which it was destroyed; every Ref to it (or to one of its components) reads as null
// from then on, so game code can hold references across frames without owning anything.

#include <cassert>
#include <memory>

namespace hm::core {

/// Base of everything a Ref can point at. Copies get a fresh identity: a spawned copy of an
/// object is a different object.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    std::weak_ptr<char> lifetimeToken() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

/// A non-owning reference that turns null when its target is freed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { reset(other.get()); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        alive_ = target ? static_cast<const Lifetime*>(target)->lifetimeToken() : std::weak_ptr<char>{};
    }

    /// The target, or nullptr once it has been freed (or was never set).
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferenced a null or freed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

} // namespace hm::core
