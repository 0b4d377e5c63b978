/*
 * Decides on each activation whether the chosen mission's information may stay on screen. It
 * copies the choice and the unlock flag from the MISSIONS component, and a "KILL_ALL" whose flag
 * is not 1 is passed on to "UNLOCK_MISSION" through HQMenu.
 */
#include "game/hq/MISSION_INFO.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "game/hq/HQMenu.hpp"
#include "game/hq/MISSIONS.hpp"

namespace hm::game::hq {

const reflect::TypeInfo& MISSION_INFO::staticType() {
    using T = MISSION_INFO;
    static const auto info = reflect::TypeBuilder<T>("MISSION_INFO")
                                 .field("MISSIONS", &T::MISSIONS)
                                 .field("HQMenu", &T::HQMenu)
                                 .field("currentMission", &T::currentMission)
                                 .field("isKillAllActive", &T::isKillAllActive)
                                 .build();
    return info;
}

void MISSION_INFO::onActivate() {
    auto* missions = MISSIONS ? MISSIONS->getComponent<hq::MISSIONS>() : nullptr;
    if (!missions) return world().log().warning("MISSION_INFO: no MISSIONS object set");
    currentMission = missions->currentMission;
    isKillAllActive = missions->isKillAllActive;
    // An empty choice also returns here, so the screen stays when no mission has been chosen.
    if (currentMission != "KILL_ALL" || isKillAllActive == 1) return;
    // Going through HQMenu, not straight to the state machine, lets setState record the screen
    // being left.
    if (auto* menu = HQMenu ? HQMenu->getComponent<hq::HQMenu>() : nullptr)
        menu->setState("UNLOCK_MISSION");
    else
        world().log().warning("MISSION_INFO: no HQMenu object set; the locked mission's info stays");
}

} // namespace hm::game::hq
