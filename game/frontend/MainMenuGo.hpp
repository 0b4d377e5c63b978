#pragma once
// MainMenuGo: the level start: takes both banners down for good, fires the interstitial (shown
// if it has loaded) and goes on to `newState`, whose element carries the level loading screen.
// It loads nothing itself.

#include "engine/core/Behaviour.hpp"

#include <string>

namespace hm::game::frontend {

class MainMenuGo : public core::Behaviour {
    HM_COMPONENT(MainMenuGo)
public:
    MainMenuGo() { setHooks(None); }

    /// The state shown after the choice.
    std::string newState;
    /// Banners down, interstitial fired, then `newState`.
    void LoadLevel();
};

} // namespace hm::game::frontend
