#pragma once
// The autoplayer's part for the flat front door ("FlatMenu"): it taps, as a finger would. Its way
// through: English, non-personalised ads (a robot never consents for a person), the notice, the
// settings as they are, then the HQ — three rewarded videos (600 gems), a health upgrade at 300,
// one upgrade too many (the store sends it to "NOCOINS"), and the first mission, whose level
// loads. Each button must have been wanted for `patience` seconds before it is tapped. While the
// flat menu is open, nothing else is tapped.

#include "app/Autoplayer.hpp"

#include <string>

namespace hm::bootstrap {

class FlatMenuAutoplay : public Autoplayer::ScenePlayer {
public:
    /// Seconds a button must have been the one wanted before it is tapped. [Limit: >= 0]
    float patience = 1.0f;

    bool play(core::World& world) override;

private:
    /// The button to tap next for the screen shown, "" to wait.
    std::string next(core::World& world);

    // Three videos earn 600 gems: one upgrade at 300 goes through, the next (600) finds 300.
    static constexpr int kVideos = 3;
    static constexpr int kUpgrades = 2;
    int videos_ = 0;
    int upgrades_ = 0;
    std::string lastScreen_;
    std::string wanted_;
    double wantedSince_ = 0.0;
};

} // namespace hm::bootstrap
