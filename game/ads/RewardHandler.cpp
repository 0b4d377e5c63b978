#include "ads/RewardHandler.hpp"

#include "core/World.hpp"
#include "foundation/PrefKeys.hpp"
#include "prefs/Prefs.hpp"
#include "reflect/TypeInfo.hpp"

namespace hm::game::ads {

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

void RewardHandler::HandleRewardedAdClosed() {}

void RewardHandler::HandleUserEarnedReward(double /*amount: the grant is fixed*/) {
    auto& prefs = world().service<Prefs>();
    const std::string key(prefkeys::kMoney);
    prefs.setFloat(key, prefs.getFloat(key, prefkeys::kMoneyDefault) + kRewardGems);
    if (auto* menu = menuStateMachine.get())
        menu->setState("REWARD");
    else
        world().log().warning("RewardHandler: no menuStateMachine set; the reward screen is not shown");
    world().log().info("HandleRewardedAdRewarded event received for");
}

} // namespace hm::game::ads
