/*
 * Reads the gem balance on each activation, keeps it in money and puts it into the translated
 * video offer. Gems earned while the screen stays open appear at the next activation.
 */
#include "game/hq/NOCOINS.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& NOCOINS::staticType() {
    static const auto info = reflect::TypeBuilder<NOCOINS>("NOCOINS")
                                 .field("Text", &NOCOINS::Text)
                                 .field("money", &NOCOINS::money)
                                 .build();
    return info;
}

void NOCOINS::onActivate() {
    money = world().service<prefs::Prefs>().getFloat(std::string(keys::kMoney), keys::kMoneyDefault);
    // The balance is passed separately for {0}, so the sentence to translate is the same for every
    // amount.
    setText(world(), Text.get(),
            translate(world(),
                      "Currently you have {0} gems. Do you want to watch video ad and get 200 gems ?",
                      balanceText(money)),
            "NOCOINS");
}

} // namespace hm::game::hq
