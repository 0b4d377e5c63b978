/*
 * Fills in the text of a mission's unlock offer each time it is activated, using the stored gem
 * balance.
 */
#include "game/hq/UNLOCK_MISSION.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& UNLOCK_MISSION::staticType() {
    static const auto info = reflect::TypeBuilder<UNLOCK_MISSION>("UNLOCK_MISSION")
                                 .field("Text", &UNLOCK_MISSION::Text)
                                 .field("money", &UNLOCK_MISSION::money)
                                 .build();
    return info;
}

void UNLOCK_MISSION::onActivate() {
    money = world().service<prefs::Prefs>().getFloat(std::string(keys::kMoney), keys::kMoneyDefault);
    // The English sentence doubles as the translation key, so changing a word or the 5000 here
    // also needs the string table changed. A balance of 212.5 reads "Currently you have 212.5
    // gems".
    setText(world(), Text.get(),
            translate(world(), "Unlock this mission for 5000 gems. Currently you have {0} gems",
                      balanceText(money)),
            "UNLOCK_MISSION");
}

} // namespace hm::game::hq
