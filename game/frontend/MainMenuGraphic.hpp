#pragma once
// MainMenuGraphic: the graphics choice: sets the quality level (applying its expensive changes)
// and goes on to `newState`.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuGraphic : public core::Behaviour {
    HM_COMPONENT(MainMenuGraphic)
public:
    MainMenuGraphic() { setHooks(None); }

    /// The state shown after the choice.
    std::string newState;
    /// Sets quality level `i` and shows `newState`.
    void SetGraphicQualityLevel(int i);
};

} // namespace hm::game::frontend
