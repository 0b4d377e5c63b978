#pragma once
// ResetOnCopy: runtime state that a copy starts without. A component's copy (a spawn, a
// template instance) takes its original's settings, never its registrations with services,
// its clocks or the resources it owns; wrapping that state here lets the component keep the
// compiler's copy constructor, so no field list has to be kept in step by hand.

namespace hm::core {

template <class T> class ResetOnCopy {
public:
    ResetOnCopy() = default;
    ResetOnCopy(const ResetOnCopy&) : value_{} {}
    ResetOnCopy& operator=(const ResetOnCopy&) {
        value_ = T{};
        return *this;
    }

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
};

} // namespace hm::core
