#pragma once
// NotCopied: the part of a component that a copy starts afresh. A component is its settings (the
// fields a scene file sets, which a spawn copies) plus runtime state: service handles, slots in a
// service's arrays, listeners, playback. The runtime state is one struct with default member
// initialisers, held as NotCopied<State>; a copy of it is a default-constructed State. So a
// component's copy constructor stays defaulted and still copies exactly its settings: a field
// added to the settings is copied without anyone listing it, and a handle added to the state is
// never shared between an original and its copy. The state is rebuilt when the copy activates.
//
//     struct SpinnerSettings { float rate = 1.0f; };  // scene-set
//     struct SpinnerLink { int slot_ = -1; };          // the service's index for this spinner
//     class Spinner : public core::Behaviour, public SpinnerSettings,
//                     private core::NotCopied<SpinnerLink> { ... };
//
// Held as a private base, the state's members keep their plain names inside the component and
// for its friends (the service that fills them in); the names must then differ from those of any
// other state base of the same class hierarchy (the compiler reports a clash as ambiguous).
// Component and Behaviour, at the root of every hierarchy, hold theirs as members instead, so
// their names never meet a derived component's.

#include <type_traits>

namespace hm::core {

template <class State> struct NotCopied : State {
    static_assert(std::is_default_constructible_v<State>, "runtime state starts from its defaults");

    NotCopied() = default;
    NotCopied(const NotCopied&) : State() {}
    /// Assigning keeps this object's own state: it belongs to this object, not to the source.
    NotCopied& operator=(const NotCopied&) { return *this; }
};

} // namespace hm::core
