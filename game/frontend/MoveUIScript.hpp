#pragma once
// MoveUIScript: a flag raised and lowered by a pair of on-screen move/stop buttons.

#include "engine/core/Behaviour.hpp"

namespace hm::game::frontend {

class MoveUIScript : public core::Behaviour {
    HM_COMPONENT(MoveUIScript)
public:
    MoveUIScript() { setHooks(None); }
    MoveUIScript(const MoveUIScript&) = default;

    bool isMoving = false;

    /// Bound to the move button.
    void move();
    /// Bound to the stop button.
    void stop();
};

} // namespace hm::game::frontend
