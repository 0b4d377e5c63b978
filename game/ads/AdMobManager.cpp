/*
 * Initialises the ads client with the configured app id when the component starts, and exposes the
 * test switch as a scene field.
 */
#include "game/ads/AdMobManager.hpp"

#include "engine/ads/AdsClient.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

namespace hm::game::ads {

const reflect::TypeInfo& AdMobManager::staticType() {
    static const auto info = reflect::TypeBuilder<AdMobManager>("AdMobManager")
                                 .field("isTesting", &AdMobManager::isTesting)
                                 .build();
    return info;
}

void AdMobManager::onStart() {
    auto& client = world().service<::hm::ads::AdsClient>();
    // The callback is empty, so nothing here waits for initialisation or reacts to its result.
    client.initialize(client.settings().appId, [](const ::hm::ads::InitializationStatus&) {});
}

} // namespace hm::game::ads
