#pragma once
// AdsSettings: the ad network ids the game's placements use, kept out of the code so a build can
// carry its own. Defaults hold placeholder production ids and the network's published test ids.

#include "engine/core/Result.hpp"

#include <string>
#include <string_view>

namespace hm::ads {

struct AdsSettings {
    /// App id shared by the two banners and the interstitial.
    std::string appId = "ca-app-pub-0000000000000000~1000000001";
    /// The rewarded video's own app id.
    std::string rewardedAppId = "ca-app-pub-0000000000000000~1000000002";
    /// One unit id per placement.
    std::string bannerTopUnitId = "ca-app-pub-0000000000000000/2000000001";
    std::string bannerBottomUnitId = "ca-app-pub-0000000000000000/2000000002";
    std::string interstitialUnitId = "ca-app-pub-0000000000000000/2000000003";
    std::string rewardedUnitId = "ca-app-pub-0000000000000000/2000000004";
    /// The network's published test units, used in test mode.
    std::string testBannerUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string testInterstitialUnitId = "ca-app-pub-3940256099942544/1033173712";
    std::string testRewardedUnitId = "ca-app-pub-3940256099942544/5224354917";

    bool operator==(const AdsSettings&) const = default;
};

/// Reads settings from a JSON object whose keys are the field names above (all optional; missing
/// keys keep their defaults). Unknown keys, non-string or empty values are errors naming the key.
core::Result<AdsSettings> parseAdsSettings(std::string_view json, std::string_view label);
/// Reads a settings file (see parseAdsSettings).
core::Result<AdsSettings> loadAdsSettings(const std::string& path);

} // namespace hm::ads
