#pragma once
// DelayedDestroy: when it starts, waits `destroyTime` seconds and then destroys its object. The
// wait is a routine, so an object deactivated first is not destroyed (its routine ends).

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class DelayedDestroy : public core::Behaviour {
    HM_COMPONENT(DelayedDestroy)
public:
    DelayedDestroy() { setHooks(None); }
    DelayedDestroy(const DelayedDestroy&) = default;

    /// Seconds from the start to the destruction.
    float destroyTime = 0.0f;

    void onStart() override;

private:
    core::Routine destroyLater();
};

} // namespace hm::game::setpieces
