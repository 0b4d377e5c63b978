#pragma once
// STORE: the store screen — the balances and the health upgrade. An upgrade writes the new
// level and the balance after its price in one transaction: a crash at any moment leaves both
// or neither, so gems are never lost and no level is ever had for free.

#include "engine/core/Behaviour.hpp"

namespace hm::game::hq {

class STORE : public core::Behaviour {
    HM_COMPONENT(STORE)
public:
    STORE() { setHooks(None); }
    STORE(const STORE&) = default;

    core::Ref<core::SceneObject> Money;
    core::Ref<core::SceneObject> Iron;
    /// Shows the next upgrade's price, or "MAX" at the top level.
    core::Ref<core::SceneObject> HealtUpdatePriceText;
    /// The object carrying HQMenu.
    core::Ref<core::SceneObject> HQMenu;

    /// Copy of the stored "PrefHealthLevel".
    int healthLevel = 1;

    void onActivate() override;

    /// The price of the next health level (refreshes healthLevel from the store).
    int calculateHealthUpgrade();
    /// Buys one health level; "MAXLEVELREACHED" at the top, "NOCOINS" when short of gems.
    void upgradeHealth();

private:
    void showPrice();
};

} // namespace hm::game::hq
