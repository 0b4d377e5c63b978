#pragma once
// CannonBall: a fired ball removes itself 5 s after it starts, unless a hit zone destroyed it
// before.

#include "engine/core/Behaviour.hpp"

namespace hm::game::setpieces {

class CannonBall : public core::Behaviour {
    HM_COMPONENT(CannonBall)
public:
    CannonBall() { setHooks(None); }
    CannonBall(const CannonBall&) = default;

    /// Seconds a ball lives.
    static constexpr float kLifetime = 5.0f;

    void onStart() override;

private:
    core::Routine expire();
};

} // namespace hm::game::setpieces
