#pragma once
// What the ad placements share: finding the scene's manager, the consent rule and the test-mode
// request. Every placement asks for non-personalised ads only when the stored answer is exactly
// -1; 0 (not answered yet) still gets personalised ads.

#include "engine/ads/AdsClient.hpp"
#include "engine/core/World.hpp"

#include <string>
#include <string_view>

namespace hm::game::ads {

class AdMobManager;

/// "True" or "False", as the placements write their test-mode flag.
const char* trueFalse(bool value);

/// The active object "AdMobManager" with its component, or null (with a warning naming
/// `placement`): a placement without one requests nothing.
AdMobManager* findAdMobManager(core::World& world, std::string_view placement,
                               core::SceneObject*& managerObject);

/// The start every placement shares: finds the manager (kept in `managerField`), takes its test
/// mode, logs it ("test mode True") and initialises the client with `appId`. False when the scene
/// has no manager: the placement then requests nothing.
bool startPlacement(core::World& world, std::string_view placement,
                    core::Ref<core::SceneObject>& managerField, bool& isTesting, const std::string& appId);
/// True when the stored consent ("GDPR", default 0) is the refusal, -1.
bool consentRefused(core::World& world);

/// The network's request for non-personalised ads: the extra "npa" = "1".
::hm::ads::AdRequest nonPersonalisedRequest();

/// The test-mode request: only this device registered as a test device, no extras.
::hm::ads::AdRequest testDeviceRequest(core::World& world);

/// A reward amount as the log shows it: shortest form, no trailing zeros ("10", "2.5").
std::string amountText(double amount);

} // namespace hm::game::ads
