#pragma once
// DestroyAfterTimeParticle: when it starts, schedules its object's destruction `timeToDestroy`
// seconds later (0.8 s unless the scene says otherwise): the clean-up of a short effect.

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class DestroyAfterTimeParticle : public core::Behaviour {
    HM_COMPONENT(DestroyAfterTimeParticle)
public:
    DestroyAfterTimeParticle() { setHooks(None); }
    DestroyAfterTimeParticle(const DestroyAfterTimeParticle&) = default;

    /// Seconds from the start to the destruction.
    float timeToDestroy = 0.8f;

    void onStart() override;
};

} // namespace hm::game::setpieces
