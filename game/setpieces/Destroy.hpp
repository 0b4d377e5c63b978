#pragma once
// Destroy: when it starts, schedules its object's destruction `TimeDestroy` seconds later. The
// schedule holds even if the object is deactivated meanwhile (unlike DelayedDestroy).

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class Destroy : public core::Behaviour {
    HM_COMPONENT(Destroy)
public:
    Destroy() { setHooks(None); }
    Destroy(const Destroy&) = default;

    /// Seconds from the start to the destruction.
    float TimeDestroy = 0.0f;

    void onStart() override;
};

} // namespace hm::game::setpieces
