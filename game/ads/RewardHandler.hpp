#pragma once
// RewardHandler: turns the rewarded video's events into game effects — reveals the reward
// buttons once an ad is ready and grants 200 gems (whatever the network reports) per reward.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/MenuStateMachine.hpp"

namespace hm::game::ads {

class RewardHandler : public core::Behaviour {
    HM_COMPONENT(RewardHandler)
public:
    /// Gems granted per earned reward.
    static constexpr float kRewardGems = 200.0f;

    RewardHandler() { setHooks(None); }
    RewardHandler(const RewardHandler&) = default;

    /// The HQ menu's state machine, switched to "REWARD" when a reward is earned.
    core::Ref<ui::MenuStateMachine> menuStateMachine;
    core::Ref<core::SceneObject> GetRewardButton1;
    core::Ref<core::SceneObject> GetRewardButton2;
    core::Ref<core::SceneObject> GetRewardButtonStore;

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad();
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow();
    void HandleRewardedAdClosed();
    /// Adds 200 to the stored "PrefMoney" in one step and shows "REWARD"; `amount` is ignored.
    void HandleUserEarnedReward(double amount);
};

} // namespace hm::game::ads
