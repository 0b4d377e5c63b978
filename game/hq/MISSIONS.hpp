#pragma once
// MISSIONS: the mission choice ("GET_PACKAGE" or "KILL_ALL") and the purchase of "KILL_ALL".
// The unlock writes the mission and its price in one transaction: a crash at any moment leaves
// both or neither, and a mission already unlocked is never charged again.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::hq {

class MISSIONS : public core::Behaviour {
    HM_COMPONENT(MISSIONS)
public:
    MISSIONS() { setHooks(None); }
    MISSIONS(const MISSIONS&) = default;

    /// The object whose Text describes the chosen mission.
    core::Ref<core::SceneObject> MissionsInfoText;
    /// The object carrying HQMenu.
    core::Ref<core::SceneObject> HQMenu;

    /// The mission chosen last ("" before any).
    std::string currentMission;
    /// Copy of the stored "KILL_ALL".
    int isKillAllActive = 0;

    void onStart() override;

    /// Chooses a mission: stores "MISSION_TYPE" and describes it.
    void checkMission(std::string type);
    /// Buys "KILL_ALL" for 5000 gems, then shows "MISSION_INFO"; short of gems, "NOCOINS".
    void unlockMission();
    /// Reloads isKillAllActive from the store.
    void getKillAllActive();
};

} // namespace hm::game::hq
