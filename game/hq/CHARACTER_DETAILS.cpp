/*
 * Fills the texts of the character screen. Each activation reads both balances from the
 * preferences again, so gems spent on another screen show on the next visit. The info box is
 * written only when the registered operation infoBox runs.
 */
#include "game/hq/CHARACTER_DETAILS.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& CHARACTER_DETAILS::staticType() {
    using T = CHARACTER_DETAILS;
    static const auto info = reflect::TypeBuilder<T>("CHARACTER_DETAILS")
                                 .field("Money", &T::Money)
                                 .field("Iron", &T::Iron)
                                 .field("InfoBoxText", &T::InfoBoxText)
                                 .operation("infoBox", &T::infoBox)
                                 .build();
    return info;
}

void CHARACTER_DETAILS::onActivate() {
    auto& prefs = world().service<prefs::Prefs>();
    setText(world(), Money.get(), balanceText(prefs.getFloat(std::string(keys::kMoney), keys::kMoneyDefault)),
            "CHARACTER_DETAILS");
    setText(world(), Iron.get(), balanceText(prefs.getFloat(std::string(keys::kIron), keys::kIronDefault)),
            "CHARACTER_DETAILS");
}

// No level is read here: the message is fixed and appears the same whatever level the player has
// reached.
void CHARACTER_DETAILS::infoBox() {
    setText(world(), InfoBoxText.get(), translate(world(), "YOU need to reach level 10 to hire new soldiers"),
            "CHARACTER_DETAILS");
}

} // namespace hm::game::hq
