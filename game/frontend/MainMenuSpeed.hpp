#pragma once
// MainMenuSpeed: the speed choice: stores the level as the float "Speed" (the level's base
// movement speed) and goes on to `newState`.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuSpeed : public core::Behaviour {
    HM_COMPONENT(MainMenuSpeed)
public:
    MainMenuSpeed() { setHooks(None); }

    /// The state shown after the choice.
    std::string newState;
    /// Stores "Speed" = `i` as a float and shows `newState`.
    void SpeedLevel(int i);
};

} // namespace hm::game::frontend
