#pragma once
// HQMenu: the HQ's controller, on the menu object whose children are the HQ screens (a
// MenuStateMachine on the same object shows one of them). It restores the stored language,
// switches screens remembering the one it leaves, starts a mission, fires the ads and loads
// scenes.
//
// One step back only: setState records the visible screen in previousState before switching;
// backToPreviousState, backToLastState and goToMission switch without recording, so
// backToPreviousState twice in a row stays where the first one went.

#include "engine/core/Behaviour.hpp"
#include "engine/ui/MenuStateMachine.hpp"

#include <string>

namespace hm::game::hq {

class HQMenu : public core::Behaviour {
    HM_COMPONENT(HQMenu)
public:
    HQMenu() { setHooks(None); }
    HQMenu(const HQMenu&) = default;

    core::Ref<ui::MenuStateMachine> menuStateMachine;
    /// Where backToLastState goes.
    std::string lastState = "MAIN";
    /// The screen that was visible before the last setState.
    std::string previousState = "MAIN";
    /// When true the stored language is not applied.
    bool debugMode = false;
    /// Shown by showRewardsPanel.
    core::Ref<core::SceneObject> RewardsPanel;

    void onStart() override;

    void setState(std::string newState);
    void backToPreviousState();
    void backToLastState();
    /// Switches to "LEVEL_LOADING", whose loading screen loads the mission's level.
    void goToMission();
    void setLanguage(std::string language);
    void loadScene(std::string name);
    /// Fires the rewarded video of the object named "AdMobRewardedVideo".
    void fireRewardedVideo();
    /// Fires the interstitial of the object named "AdMobInterstitial".
    void fireInterstitial();
    void showRewardsPanel();

private:
    void change(const std::string& state);
};

} // namespace hm::game::hq
