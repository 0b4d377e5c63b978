#include "ads/AdPlacement.hpp"

#include "ads/AdMobManager.hpp"
#include "app/Application.hpp"
#include "foundation/PrefKeys.hpp"
#include "prefs/Prefs.hpp"

#include <charconv>

namespace hm::game::ads {

const char* trueFalse(bool value) {
    return value ? "True" : "False";
}

AdMobManager* findAdMobManager(World& world, std::string_view placement, SceneObject*& managerObject) {
    managerObject = world.find("AdMobManager");
    AdMobManager* manager = managerObject ? managerObject->getComponent<AdMobManager>() : nullptr;
    if (!manager)
        world.log().warning(
            std::string(placement) +
            ": no active \"AdMobManager\" object with an AdMobManager component; no ad is requested");
    return manager;
}

bool startPlacement(World& world, std::string_view placement, Ref<SceneObject>& managerField, bool& isTesting,
                    const std::string& appId) {
    SceneObject* managerObject = nullptr;
    AdMobManager* manager = findAdMobManager(world, placement, managerObject);
    managerField = managerObject;
    if (!manager) return false;
    isTesting = manager->isTesting;
    world.log().info(std::string("test mode ") + trueFalse(isTesting));
    world.service<::hm::ads::AdsClient>().initialize(appId);
    return true;
}

bool consentRefused(World& world) {
    return world.service<Prefs>().getInt(std::string(prefkeys::kGdpr), prefkeys::kGdprDefault) == -1;
}

::hm::ads::AdRequest nonPersonalisedRequest() {
    return ::hm::ads::AdRequestBuilder().addExtra("npa", "1").build();
}

::hm::ads::AdRequest testDeviceRequest(World& world) {
    return ::hm::ads::AdRequestBuilder()
        .addTestDevice(world.service<Application>().deviceUniqueIdentifier())
        .build();
}

std::string amountText(double amount) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

} // namespace hm::game::ads
