#pragma once
// MISSION_INFO: the mission information screen. A locked "KILL_ALL" sends the player on to
// "UNLOCK_MISSION" instead. (Going back from there to this screen would bounce straight back,
// so the unlock screen's way back leads elsewhere.)

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::hq {

class MISSION_INFO : public core::Behaviour {
    HM_COMPONENT(MISSION_INFO)
public:
    MISSION_INFO() { setHooks(None); }
    MISSION_INFO(const MISSION_INFO&) = default;

    /// The object carrying MISSIONS.
    core::Ref<core::SceneObject> MISSIONS;
    /// The object carrying HQMenu.
    core::Ref<core::SceneObject> HQMenu;

    /// Copies of MISSIONS' choice and unlock flag, taken when the screen is shown.
    std::string currentMission;
    int isKillAllActive = 0;

    void onActivate() override;
};

} // namespace hm::game::hq
