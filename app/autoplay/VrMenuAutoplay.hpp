#pragma once
// The autoplayer's part for the VR front door ("VRMenu"): it plays by gaze alone, as a player in
// a viewer would. Each frame it finds the first control of its plan that is on screen, turns the
// head so the view centre rests on that control's middle, and waits there for the dwell to press
// it. The plan answers the consent question with non-personalised ads — a robot never consents for
// a person — and walks the menu to the level: High quality, VR on, walking by gaze with auto-move,
// normal speed, Play. It waits out the menu's start-up countdown. While the menu scene is open,
// nothing is tapped.

#include "app/Autoplayer.hpp"

#include <string>
#include <vector>

namespace hm::bootstrap {

class VrMenuAutoplay : public Autoplayer::ScenePlayer {
public:
    /// Control names in the order the player takes them when several are on screen.
    std::vector<std::string> plan = {"Europe Button",
                                     "Non-personalised Button",
                                     "High Button",
                                     "VR On Button",
                                     "Gaze Move Button",
                                     "Auto Move On Button",
                                     "Joystick Continue Button",
                                     "Normal Button",
                                     "Play Button"};

    bool play(core::World& world) override;

private:
    std::string lookingAt_;
};

} // namespace hm::bootstrap
