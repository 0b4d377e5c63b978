/*
 * Keeps the player's mission choice and sells the "KILL_ALL" unlock. checkMission stores the
 * choice and mirrors it in currentMission, which MISSION_INFO reads from this component together
 * with isKillAllActive. unlockMission decides on the stored values inside a transaction and
 * changes screens only after that has returned.
 */
#include "game/hq/MISSIONS.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/HQMenu.hpp"
#include "game/hq/Prices.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& MISSIONS::staticType() {
    using T = MISSIONS;
    static const auto info = reflect::TypeBuilder<T>("MISSIONS")
                                 .field("MissionsInfoText", &T::MissionsInfoText)
                                 .field("HQMenu", &T::HQMenu)
                                 .field("currentMission", &T::currentMission)
                                 .field("isKillAllActive", &T::isKillAllActive)
                                 .operation("checkMission", &T::checkMission)
                                 .operation("unlockMission", &T::unlockMission)
                                 .operation("getKillAllActive", &T::getKillAllActive)
                                 .build();
    return info;
}

void MISSIONS::onStart() {
    getKillAllActive();
}

void MISSIONS::getKillAllActive() {
    isKillAllActive =
        world().service<prefs::Prefs>().getInt(std::string(keys::kKillAll), keys::kKillAllDefault);
}

// A locked mission can be chosen here; the lock is checked when MISSION_INFO is shown. Any type
// but "GET_PACKAGE" gets the kill-all text.
void MISSIONS::checkMission(std::string type) {
    world().service<prefs::Prefs>().setString(std::string(keys::kMissionType), type);
    currentMission = type;
    setText(world(), MissionsInfoText.get(),
            translate(world(), type == "GET_PACKAGE" ? "Find and secure package. Reward 200."
                                                     : "Kill all enemies. Reward 1000."),
            "MISSIONS");
}

void MISSIONS::unlockMission() {
    // The menu is required before anything is charged, because the result is shown by a screen
    // change. The hq:: is needed since the member HQMenu hides the class of that name.
    auto* menu = HQMenu ? HQMenu->getComponent<hq::HQMenu>() : nullptr;
    if (!menu) return world().log().warning("MISSIONS: no HQMenu object set; nothing is bought");

    // Starts as NoCoins, so the early return on a short balance need not set it.
    enum class Outcome { Unlocked, AlreadyUnlocked, NoCoins } outcome = Outcome::NoCoins;
    const std::string killAll(keys::kKillAll), money(keys::kMoney);
    auto stored = world().service<prefs::Prefs>().transaction([&](prefs::Prefs::Batch& b) {
        // Asks the store and not isKillAllActive, which is only a copy and may be out of date.
        if (b.getInt(killAll, keys::kKillAllDefault) == 1) {
            outcome = Outcome::AlreadyUnlocked;
            return;
        }
        const float balance = b.getFloat(money, keys::kMoneyDefault);
        // The exact price is enough: 5000 buys and leaves 0, while 4999 returns with nothing
        // written.
        if (balance < kUnlockMissionPrice) return;
        b.setInt(killAll, 1);
        b.setFloat(money, balance - kUnlockMissionPrice);
        outcome = Outcome::Unlocked;
    });
    if (!stored) return world().log().error("MISSIONS: the unlock was not stored: " + stored.error());
    if (outcome == Outcome::NoCoins) return menu->setState("NOCOINS");
    // Both a new and an earlier unlock arrive here. The copy must be set before the switch:
    // MISSION_INFO reads it on activation, and a 0 would send the player to "UNLOCK_MISSION"
    // again.
    isKillAllActive = 1;
    menu->setState("MISSION_INFO");
}

} // namespace hm::game::hq
