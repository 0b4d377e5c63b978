/*
 * Shows the gem and iron balances with the price of the next health level, and sells that level.
 * Activation draws all three texts from the preferences. upgradeHealth works on the stored values
 * inside a transaction; a completed purchase redraws the price and the gems, while a refused one
 * switches screens through HQMenu. healthLevel is a copy of the stored level, reloaded by each
 * price calculation and purchase attempt.
 */
#include "game/hq/STORE.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"
#include "game/hq/HQMenu.hpp"
#include "game/hq/Prices.hpp"
#include "game/hq/ScreenText.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& STORE::staticType() {
    using T = STORE;
    static const auto info = reflect::TypeBuilder<T>("STORE")
                                 .field("Money", &T::Money)
                                 .field("Iron", &T::Iron)
                                 .field("HealtUpdatePriceText", &T::HealtUpdatePriceText)
                                 .field("HQMenu", &T::HQMenu)
                                 .field("healthLevel", &T::healthLevel)
                                 .operation("upgradeHealth", &T::upgradeHealth)
                                 .build();
    return info;
}

void STORE::onActivate() {
    auto& prefs = world().service<prefs::Prefs>();
    setText(world(), Money.get(), balanceText(prefs.getFloat(std::string(keys::kMoney), keys::kMoneyDefault)),
            "STORE");
    setText(world(), Iron.get(), balanceText(prefs.getFloat(std::string(keys::kIron), keys::kIronDefault)),
            "STORE");
    showPrice();
}

// Also reloads healthLevel, which showPrice relies on. Level 3 gives 3 × 300 = 900.
int STORE::calculateHealthUpgrade() {
    healthLevel =
        world().service<prefs::Prefs>().getInt(std::string(keys::kHealthLevel), keys::kHealthLevelDefault);
    return healthUpgradePrice(healthLevel);
}

void STORE::showPrice() {
    // The calculation must come first because it loads the level tested next. Level 9 shows
    // "2700"; at level 10 the computed "3000" is replaced by "MAX".
    std::string text = std::to_string(calculateHealthUpgrade());
    if (healthLevel == kMaxHealthLevel) text = "MAX";
    setText(world(), HealtUpdatePriceText.get(), std::move(text), "STORE");
}

void STORE::upgradeHealth() {
    auto* menu = HQMenu ? HQMenu->getComponent<hq::HQMenu>() : nullptr;
    if (!menu) return world().log().warning("STORE: no HQMenu object set; nothing is bought");

    enum class Outcome { Bought, MaxLevel, NoCoins } outcome = Outcome::NoCoins;
    float after = 0.0f;
    const std::string level(keys::kHealthLevel), money(keys::kMoney);
    // Level and balance are read and written in one batch, so the new level and its payment are
    // stored together.
    auto stored = world().service<prefs::Prefs>().transaction([&](prefs::Prefs::Batch& b) {
        healthLevel = b.getInt(level, keys::kHealthLevelDefault);
        const float balance = b.getFloat(money, keys::kMoneyDefault);
        // Tested before the price, so a player at the top level is told so even when short of
        // gems.
        if (healthLevel >= kMaxHealthLevel) {
            outcome = Outcome::MaxLevel;
            return;
        }
        const int price = healthUpgradePrice(healthLevel);
        // At level 4 the price is 1200: a balance of 1200 buys and leaves 0, while 1199 returns
        // with the outcome still NoCoins.
        if (balance < static_cast<float>(price)) return;
        after = balance - static_cast<float>(price);
        b.setInt(level, healthLevel + 1);
        b.setFloat(money, after);
        outcome = Outcome::Bought;
    });
    if (!stored) return world().log().error("STORE: the upgrade was not stored: " + stored.error());
    if (outcome == Outcome::MaxLevel) return menu->setState("MAXLEVELREACHED");
    if (outcome == Outcome::NoCoins) return menu->setState("NOCOINS");
    // The batch stored healthLevel + 1 but left the field at the old level; showPrice reloads it,
    // so the next price appears.
    showPrice();
    setText(world(), Money.get(), balanceText(after), "STORE");
}

} // namespace hm::game::hq
