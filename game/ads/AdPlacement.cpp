/*
 * Holds the steps the ad placements have in common. A placement calls startPlacement once, which
 * looks up the manager, copies its test flag and initialises the ads client. Only after that does
 * it choose a request, from the stored consent or, in test mode, from the device id.
 */
#include "game/ads/AdPlacement.hpp"

#include "engine/app/Application.hpp"
#include "engine/prefs/Prefs.hpp"
#include "game/ads/AdMobManager.hpp"
#include "game/foundation/PrefKeys.hpp"

#include <charconv>

namespace hm::game::ads {

const char* trueFalse(bool value) {
    return value ? "True" : "False";
}

AdMobManager* findAdMobManager(core::World& world, std::string_view placement,
                               core::SceneObject*& managerObject) {
    managerObject = world.find("AdMobManager");
    AdMobManager* manager = managerObject ? managerObject->getComponent<AdMobManager>() : nullptr;
    if (!manager)
        world.log().warning(
            std::string(placement) +
            ": no active \"AdMobManager\" object with an AdMobManager component; no ad is requested");
    return manager;
}

bool startPlacement(core::World& world, std::string_view placement,
                    core::Ref<core::SceneObject>& managerField, bool& isTesting, const std::string& appId) {
    core::SceneObject* managerObject = nullptr;
    AdMobManager* manager = findAdMobManager(world, placement, managerObject);
    // Stored before the check on the component: an object found without an AdMobManager component
    // still lands in the field, while a missing object clears it. Both cases return false before
    // the client is initialised.
    managerField = managerObject;
    if (!manager) return false;
    isTesting = manager->isTesting;
    world.log().info(std::string("test mode ") + trueFalse(isTesting));
    world.service<::hm::ads::AdsClient>().initialize(appId);
    return true;
}

bool consentRefused(core::World& world) {
    return world.service<prefs::Prefs>().getInt(std::string(foundation::prefkeys::kGdpr),
                                                foundation::prefkeys::kGdprDefault) == -1;
}

::hm::ads::AdRequest nonPersonalisedRequest() {
    return ::hm::ads::AdRequestBuilder().addExtra("npa", "1").build();
}

::hm::ads::AdRequest testDeviceRequest(core::World& world) {
    return ::hm::ads::AdRequestBuilder()
        .addTestDevice(world.service<app::Application>().deviceUniqueIdentifier())
        .build();
}

// to_chars writes no terminating null, so the string is built from the range up to end. 0.1 gives
// "0.1".
std::string amountText(double amount) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

} // namespace hm::game::ads
