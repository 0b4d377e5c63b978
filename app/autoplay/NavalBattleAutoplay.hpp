#pragma once
// The autoplayer's part for the naval battle ("NavalBattle"): it taps the fire button each time
// the button has been unlocked for `patience` seconds, and once the game-over panel shows, taps
// its way back to the menu. While the level is open, nothing else is tapped.

#include "app/Autoplayer.hpp"

namespace hm::bootstrap {

class NavalBattleAutoplay : public Autoplayer::ScenePlayer {
public:
    /// Seconds a button must have been ready before it is tapped. [Limit: >= 0]
    float patience = 1.0f;

    bool play(core::World& world) override;

private:
    double readySince_ = -1.0; // when the button to tap became ready; < 0: none is
};

} // namespace hm::bootstrap
