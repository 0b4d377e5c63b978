#pragma once
// The autoplayer's part for the third-person scene ("ThirdPerson"): a tour of what the character
// can do, through the same controls a player holds — a walk in each stick direction, a jump, the
// attack and the ability, aiming on with the camera turned (the character turns with it), a walk
// while aiming, aiming off — then it says where the character stands and leaves for the menu with
// Escape. Times are seconds of game time from the frame the scene was first seen.

#include "app/Autoplayer.hpp"

#include <functional>
#include <string>
#include <vector>

namespace hm::input {
class Input;
}

namespace hm::bootstrap {

class ThirdPersonAutoplay : public Autoplayer::ScenePlayer {
public:
    ThirdPersonAutoplay();

    bool play(core::World& world) override;

private:
    struct Step {
        double at;
        std::string what; // logged as "autoplay: <what>"; "" logs nothing
        std::function<void(input::Input&)> act;
    };
    std::vector<Step> plan_;
    std::size_t next_ = 0;
    double since_ = -1.0;
};

} // namespace hm::bootstrap
