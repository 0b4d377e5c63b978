#pragma once
// AdMobManager: starts the ads client and holds the scene's one test-mode switch, which every
// placement of the scene copies when it starts.

#include "engine/core/Behaviour.hpp"

namespace hm::game::ads {

class AdMobManager : public core::Behaviour {
    HM_COMPONENT(AdMobManager)
public:
    AdMobManager() { setHooks(None); }
    AdMobManager(const AdMobManager&) = default;

    /// Test mode for every placement of the scene: test unit ids and a test-device request.
    bool isTesting = false;

    void onStart() override;
};

} // namespace hm::game::ads
