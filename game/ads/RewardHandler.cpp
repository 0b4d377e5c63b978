/*
 * Receives the rewarded video's events and applies those that affect the game. A loaded ad makes
 * the reward buttons active, and an earned reward changes the stored balance and then the menu
 * state. The other events change no state. The scene supplies the buttons and the menu through
 * reflected fields, and any of them may be empty.
 */
#include "game/ads/RewardHandler.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::ads {

// The description is built once, on the first call. The strings are the reflected names, separate
// from the C++ members, so changing one affects data that refers to it.
const reflect::TypeInfo& RewardHandler::staticType() {
    static const auto info = reflect::TypeBuilder<RewardHandler>("RewardHandler")
                                 .field("menuStateMachine", &RewardHandler::menuStateMachine)
                                 .field("GetRewardButton1", &RewardHandler::GetRewardButton1)
                                 .field("GetRewardButton2", &RewardHandler::GetRewardButton2)
                                 .field("GetRewardButtonStore", &RewardHandler::GetRewardButtonStore)
                                 .build();
    return info;
}

void RewardHandler::HandleRewardedAdLoaded() {
    // Empty references are skipped, so a scene may set only some buttons. Nothing in this class
    // hides them again.
    for (auto* button : {GetRewardButton1.get(), GetRewardButton2.get(), GetRewardButtonStore.get()})
        if (button) button->setActive(true);
    world().log().info("HandleRewardedAdLoaded event received");
}

void RewardHandler::HandleRewardedAdFailedToLoad() {
    world().log().info("HandleRewardedAdFailedToLoad event received with message");
}

void RewardHandler::HandleRewardedAdOpening() {
    world().log().info("HandleRewardedAdOpening event received");
}

void RewardHandler::HandleRewardedAdFailedToShow() {
    world().log().info("HandleRewardedAdFailedToShow event received with message:");
}

// A close has no effect on the balance: only HandleUserEarnedReward grants gems.
void RewardHandler::HandleRewardedAdClosed() {}

void RewardHandler::HandleUserEarnedReward(double /*amount: the grant is fixed*/) {
    // Read and write in one transaction: a purchase or the prefs command writing the balance at
    // the same moment can neither swallow the grant nor have it counted twice.
    const std::string key(foundation::prefkeys::kMoney);
    // A balance that was never stored counts as kMoneyDefault. With 50 stored, the batch writes
    // 250.
    auto granted = world().service<prefs::Prefs>().transaction([&](prefs::Prefs::Batch& b) {
        b.setFloat(key, b.getFloat(key, foundation::prefkeys::kMoneyDefault) + kRewardGems);
    });
    if (!granted) world().log().error("RewardHandler: the reward was not stored: " + granted.error());
    if (auto* menu = menuStateMachine.get())
        menu->setState("REWARD");
    else
        world().log().warning("RewardHandler: no menuStateMachine set; the reward screen is not shown");
    world().log().info("HandleRewardedAdRewarded event received for");
}

} // namespace hm::game::ads
