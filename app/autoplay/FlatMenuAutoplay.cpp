#include "app/autoplay/FlatMenuAutoplay.hpp"

#include "engine/ui/MenuStateMachine.hpp"

namespace hm::bootstrap::autoplay {

namespace {

class FlatMenuPlayer : public ScenePlayer {
public:
    std::string next(core::World& world) override {
        core::SceneObject* menu = world.find("Menu");
        auto* screens = menu ? menu->getComponent<ui::MenuStateMachine>() : nullptr;
        if (!screens) return {};
        const std::string state = screens->currentState();
        if (state == "REWARD" && lastState_ != "REWARD") ++videos_;
        lastState_ = state;

        if (state == "LANGUAGE") return "English Button";
        // Never the personalised answer: that is a person's own choice.
        if (state == "GDPR_SETTINGS") return "Non Personalised Ads Button";
        if (state == "NOTICE") return "Notice OK Button";
        if (state == "SETTINGS") return "Settings Continue Button";
        if (state == "SETTINGS_SUMMARY") return "Summary HQ Button";
        if (state == "RewardsPanel") return "Close Rewards Button";
        if (state == "REWARD") return "Reward OK Button";
        if (state == "MAIN") {
            if (videos_ < kVideos) {
                // The panel opens over the main screen; its button appears once a video is ready.
                core::SceneObject* panel = world.find("Menu/RewardsPanel");
                return panel ? "Watch Video Button" : "Free Gems Button";
            }
            return upgrades_ < kUpgrades ? "Store Button" : "Missions Button";
        }
        if (state == "STORE") return upgrades_ < kUpgrades ? "Upgrade Health Button" : "Store Back Button";
        if (state == "NOCOINS") return "NoCoins Back Button";
        if (state == "MAXLEVELREACHED") return "Max Level Back Button";
        if (state == "MISSIONS") return "Get Package Button";
        if (state == "MISSION_INFO") return "Start Mission Button";
        if (state == "UNLOCK_MISSION") return "Unlock Back Button";
        if (state == "CHARACTER_DETAILS") return "Character Back Button";
        return {}; // LEVEL_LOADING: the level is on its way
    }

    void tapped(const std::string& name) override {
        if (name == "Upgrade Health Button") ++upgrades_;
    }

private:
    // Three videos earn 600 gems: one upgrade at 300 goes through, the next (600) finds 300.
    static constexpr int kVideos = 3;
    static constexpr int kUpgrades = 2;
    int videos_ = 0;
    int upgrades_ = 0;
    std::string lastState_;
};

} // namespace

std::unique_ptr<ScenePlayer> flatMenuPlayer() {
    return std::make_unique<FlatMenuPlayer>();
}

} // namespace hm::bootstrap::autoplay
