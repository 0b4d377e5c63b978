#pragma once
// MainMenuGazeMoveMode: the auto-move choice of gaze movement: stores the flag under "AutoMove"
// as given and goes on to `newState`.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuGazeMoveMode : public core::Behaviour {
    HM_COMPONENT(MainMenuGazeMoveMode)
public:
    MainMenuGazeMoveMode() { setHooks(None); }

    /// The state shown after the choice.
    std::string newState;
    /// Stores "AutoMove" = `autoMove` and shows `newState`.
    void gazeModeMove(int autoMove);
};

} // namespace hm::game::frontend
