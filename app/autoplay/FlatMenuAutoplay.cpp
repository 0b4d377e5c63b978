#include "app/autoplay/FlatMenuAutoplay.hpp"

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/MenuStateMachine.hpp"

namespace hm::bootstrap {

bool FlatMenuAutoplay::play(core::World& world) {
    if (!world.findScene("FlatMenu")) {
        wanted_.clear();
        return false;
    }
    const double now = world.time().time;
    const std::string name = next(world);
    if (name != wanted_) {
        wanted_ = name;
        wantedSince_ = now;
    }
    if (name.empty() || now - wantedSince_ < patience) return true;
    core::SceneObject* button = world.find(name);
    if (!button) return true; // not on screen yet (a video button shows once a video is ready)
    world.log().info("autoplay: tap '" + name + "'");
    world.service<ui::EventSystem>().click(*button);
    if (name == "Upgrade Health Button") ++upgrades_;
    // The same button again only after another wait: the screen it changes shows next frame.
    wantedSince_ = now;
    return true;
}

std::string FlatMenuAutoplay::next(core::World& world) {
    core::SceneObject* menu = world.find("Menu");
    auto* screens = menu ? menu->getComponent<ui::MenuStateMachine>() : nullptr;
    if (!screens) return {};
    // With an overlay open over a screen, the screen is the first active child.
    const std::string screen = screens->currentState();
    if (screen == "REWARD" && lastScreen_ != "REWARD") ++videos_;
    lastScreen_ = screen;

    if (screen == "LANGUAGE") return "English Button";
    if (screen == "GDPR_SETTINGS") return "Non Personalised Ads Button";
    if (screen == "NOTICE") return "Notice OK Button";
    if (screen == "SETTINGS") return "Settings Continue Button";
    if (screen == "SETTINGS_SUMMARY") return "Summary HQ Button";
    if (screen == "REWARD") return "Reward OK Button";
    if (screen == "MAIN") {
        if (videos_ < kVideos)
            return world.find("Menu/RewardsPanel") ? "Watch Video Button" : "Free Gems Button";
        return upgrades_ < kUpgrades ? "Store Button" : "Missions Button";
    }
    if (screen == "RewardsPanel") return "Close Rewards Button";
    if (screen == "STORE") return upgrades_ < kUpgrades ? "Upgrade Health Button" : "Store Back Button";
    if (screen == "NOCOINS") return "NoCoins Back Button";
    if (screen == "MAXLEVELREACHED") return "Max Level Back Button";
    if (screen == "MISSIONS") return "Get Package Button";
    if (screen == "MISSION_INFO") return "Start Mission Button";
    if (screen == "UNLOCK_MISSION") return "Unlock Back Button";
    if (screen == "CHARACTER_DETAILS") return "Character Back Button";
    return {}; // LEVEL_LOADING: the level is on its way
}

} // namespace hm::bootstrap
