#pragma once
// NOTICE: the notice screen, shown once per application version until the player confirms it.
// Its flag is the stored integer "NOTICE" + version (the key the start scene's first-run notice
// uses too); once it is 1 the screen passes straight on to "SETTINGS".

#include "engine/core/Behaviour.hpp"
#include "engine/ui/MenuStateMachine.hpp"

#include <string>

namespace hm::game::hq {

class NOTICE : public core::Behaviour {
    HM_COMPONENT(NOTICE)
public:
    NOTICE() { setHooks(None); }
    NOTICE(const NOTICE&) = default;

    core::Ref<ui::MenuStateMachine> menuStateMachine;
    /// The stored key of this version's notice ("NOTICE1.4").
    std::string noticeID;
    /// 1 once this version's notice was confirmed.
    int noticeStatus = 0;

    void onActivate() override;
    /// Confirms the notice for this version and moves on to "SETTINGS".
    void setNoticeWasShown();

private:
    void toSettings();
};

} // namespace hm::game::hq
