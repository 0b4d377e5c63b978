#pragma once
// MainMenuElement: marks a main-menu element with the states it shows in (exact, case-sensitive
// names; unused conditions stay empty).

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuElement : public core::Behaviour {
    HM_COMPONENT(MainMenuElement)
public:
    MainMenuElement() { setHooks(None); }

    std::string condition1;
    std::string condition2;
    std::string condition3;

    /// True when the state of the menu named "MainMenu" equals one of the conditions.
    bool checkVisibility() const;
};

} // namespace hm::game::frontend
