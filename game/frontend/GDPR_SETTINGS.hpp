#pragma once
// GDPR_SETTINGS: the consent state of the flat menu. Each time the menu enters it, it moves on to
// "NOTICE" when the question was answered (-1, 1 or 2); any other stored value keeps the consent
// screen up, so the player answers through its buttons. `GBPR_DEBUG` keeps it up always.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/MenuStateMachine.hpp"

namespace hm::game::frontend {

class GDPR_SETTINGS : public core::Behaviour {
    HM_COMPONENT(GDPR_SETTINGS)
public:
    GDPR_SETTINGS() { setHooks(None); }

    /// The flat menu's state machine.
    core::Ref<ui::MenuStateMachine> menuStateMachine;
    /// When true the consent state is never skipped.
    bool GBPR_DEBUG = false;

    void onActivate() override;
};

} // namespace hm::game::frontend
