#pragma once
// Menu state machine: a menu object whose children are its screens; exactly one child is
// active at a time, chosen by name.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::ui {

struct MenuStateMachineSettings {
    /// Screen shown when the menu is created; empty keeps the first active child.
    std::string initialState;
};

class MenuStateMachine : public core::Behaviour, public MenuStateMachineSettings {
    HM_COMPONENT(MenuStateMachine)
public:
    MenuStateMachine();

    /// Activates the child named `name` and deactivates every other child. An unknown name
    /// logs a warning and leaves the screens as they are. Same as changeState.
    void setState(std::string name);
    void changeState(std::string name) { setState(std::move(name)); }
    /// Name of the visible screen ("" when none).
    std::string currentState() const;

    void onCreate() override;
};

} // namespace hm::ui
