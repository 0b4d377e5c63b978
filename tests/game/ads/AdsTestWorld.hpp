/*
 * Builds a ready world for ad tests, which then open a scene from JSON, step frames and read back
 * what was logged. The constructor registers types before any scene can name them and starts the
 * log capture last, so take() returns only what the test itself caused. Settings, preferences and
 * the simulated network all belong to the one world, so nothing is shared between two instances.
 */
#pragma once
// A World with the ad placements registered, distinct ids in the ads settings (so a test can
// tell which id went where), a known device id and a captured log.

#include "engine/ads/AdsClient.hpp"
#include "engine/app/Application.hpp"
#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace hm::test {

using Lines = std::vector<std::string>;
inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr const char* kDevice = "device-42";

struct AdsTestWorld {
    core::World world;
    // Bound to a service of world, so world must be declared first.
    ads::AdsClient& ads = world.service<ads::AdsClient>();

    explicit AdsTestWorld(std::optional<int> gdpr = std::nullopt) {
        ui::registerTypes(world.types());
        game::ads::registerTypes(world.types());
        world.service<app::Application>().setDeviceUniqueIdentifier(kDevice);
        ads::AdsSettings s;
        s.appId = "app-main";
        s.rewardedAppId = "app-rewarded";
        s.bannerTopUnitId = "unit-top";
        s.bannerBottomUnitId = "unit-bottom";
        s.interstitialUnitId = "unit-interstitial";
        s.rewardedUnitId = "unit-rewarded";
        s.testBannerUnitId = "test-banner";
        s.testInterstitialUnitId = "test-interstitial";
        s.testRewardedUnitId = "test-rewarded";
        ads.setSettings(s);
        // Without an argument the key stays unset, which lets a test tell "no answer yet" from a
        // stored 0.
        if (gdpr) prefs().setInt("GDPR", *gdpr);
        world.log().capture();
    }

    prefs::Prefs& prefs() { return world.service<prefs::Prefs>(); }
    ads::SimulatedAdNetwork& network() { return ads.network(); }

    core::Scene& open(const std::string& json) {
        auto scene = scene::openSceneFromString(world, json, "test.scene.json");
        // The error text is read only on failure, because the message is built from a result that
        // may hold a scene instead.
        EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error());
        return *scene.value();
    }
    template <class T> T& component(const std::string& objectName) {
        core::SceneObject* o = world.find(objectName);
        // EXPECT is used because ASSERT needs a function returning void. The object must exist and
        // carry a T; the name is printed if not.
        EXPECT_NE(o, nullptr) << objectName;
        T* c = o ? o->getComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << objectName;
        return *c;
    }
    void step(int frames = 1) { world.run(frames, kDt); }
    /// Log texts written since the last call.
    Lines take() {
        // Copied before clearing, so successive calls return separate batches.
        Lines out = world.log().texts();
        world.log().clearCaptured();
        return out;
    }
};

} // namespace hm::test
