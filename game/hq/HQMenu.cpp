/*
 * Carries out the HQ's screen changes, language choice, scene loads and ad requests, with its
 * public actions registered as operations. Screen changes end in change, which hands the name to
 * the state machine; setState alone first looks through the child objects to note which screen is
 * being left. A language choice goes to two services: the preferences keep it and Localization
 * applies it. A missing state machine, ad object or panel is logged as a warning.
 */
#include "game/hq/HQMenu.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/ui/Localization.hpp"
#include "game/ads/AdMobInterstitial.hpp"
#include "game/ads/AdMobRewardedVideo.hpp"
#include "game/foundation/PrefKeys.hpp"

namespace hm::game::hq {

namespace keys = foundation::prefkeys;

const reflect::TypeInfo& HQMenu::staticType() {
    using T = HQMenu;
    static const auto info = reflect::TypeBuilder<T>("HQMenu")
                                 .field("menuStateMachine", &T::menuStateMachine)
                                 .field("lastState", &T::lastState)
                                 .field("previousState", &T::previousState)
                                 .field("debugMode", &T::debugMode)
                                 .field("RewardsPanel", &T::RewardsPanel)
                                 .operation("setState", &T::setState)
                                 .operation("backToPreviousState", &T::backToPreviousState)
                                 .operation("backToLastState", &T::backToLastState)
                                 .operation("goToMission", &T::goToMission)
                                 .operation("setLanguage", &T::setLanguage)
                                 .operation("loadScene", &T::loadScene)
                                 .operation("fireRewardedVideo", &T::fireRewardedVideo)
                                 .operation("fireInterstitial", &T::fireInterstitial)
                                 .operation("showRewardsPanel", &T::showRewardsPanel)
                                 .build();
    return info;
}

void HQMenu::onStart() {
    auto& prefs = world().service<prefs::Prefs>();
    const std::string key(keys::kLanguage);
    // With nothing stored, Localization keeps the language it already has instead of being set to
    // kLanguageDefault.
    if (!debugMode && prefs.hasKey(key))
        world().service<ui::Localization>().setLanguage(
            prefs.getString(key, std::string(keys::kLanguageDefault)));
}

void HQMenu::change(const std::string& state) {
    if (auto* menu = menuStateMachine.get())
        menu->setState(state);
    else
        world().log().warning("HQMenu: no menuStateMachine set; the screen stays");
}

// The walk has to come before change, or the screen to remember might already be hidden. The
// child's name is reused as a state name, so a screen object must be named like its state for the
// way back to work. With "MAIN" visible, setState("STORE") records "MAIN". If no child is active,
// previousState keeps its old value.
void HQMenu::setState(std::string newState) {
    const auto& screens = object().children();
    world().log().info(std::to_string(screens.size()));
    // With several screens active the last one wins, as the walk goes.
    for (const auto& screen : screens)
        if (screen->activeSelf()) previousState = screen->name();
    change(newState);
}

void HQMenu::backToPreviousState() {
    change(previousState);
}

// Nothing in this class writes lastState, so this goes to "MAIN" unless the field was given
// another value.
void HQMenu::backToLastState() {
    change(lastState);
}

void HQMenu::goToMission() {
    change("LEVEL_LOADING");
}

void HQMenu::setLanguage(std::string language) {
    // Stored as well as applied, so that onStart can restore the choice later.
    world().service<prefs::Prefs>().setString(std::string(keys::kLanguage), language);
    world().service<ui::Localization>().setLanguage(language);
}

void HQMenu::loadScene(std::string name) {
    world().loadScene(name);
}

void HQMenu::fireRewardedVideo() {
    // Looked up by name on each call and not kept, so no pointer to a removed object can be left
    // behind.
    core::SceneObject* o = world().find("AdMobRewardedVideo");
    auto* video = o ? o->getComponent<ads::AdMobRewardedVideo>() : nullptr;
    if (!video)
        return world().log().warning(
            "HQMenu: no \"AdMobRewardedVideo\" object with its component; no video is shown");
    video->fireRewardedAd();
}

void HQMenu::fireInterstitial() {
    core::SceneObject* o = world().find("AdMobInterstitial");
    auto* ad = o ? o->getComponent<ads::AdMobInterstitial>() : nullptr;
    if (!ad)
        return world().log().warning(
            "HQMenu: no \"AdMobInterstitial\" object with its component; no interstitial is shown");
    ad->fireInterstitial();
}

void HQMenu::showRewardsPanel() {
    if (core::SceneObject* panel = RewardsPanel.get())
        panel->setActive(true);
    else
        world().log().warning("HQMenu: no RewardsPanel set");
}

} // namespace hm::game::hq
