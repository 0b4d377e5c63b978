/*
 * Reads the ad ids from a JSON object into AdsSettings. loadAdsSettings reads the file and passes
 * its text to parseAdsSettings, which checks each key against one table and stops at the first
 * error, with the path as the label in its message.
 */
#include "engine/ads/AdsSettings.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace hm::ads {

namespace {
using Member = std::string AdsSettings::*;
// Ties each accepted JSON key to the member it fills; a key without a row here is rejected.
const std::pair<const char*, Member> kKeys[] = {
    {"appId", &AdsSettings::appId},
    {"rewardedAppId", &AdsSettings::rewardedAppId},
    {"bannerTopUnitId", &AdsSettings::bannerTopUnitId},
    {"bannerBottomUnitId", &AdsSettings::bannerBottomUnitId},
    {"interstitialUnitId", &AdsSettings::interstitialUnitId},
    {"rewardedUnitId", &AdsSettings::rewardedUnitId},
    {"testBannerUnitId", &AdsSettings::testBannerUnitId},
    {"testInterstitialUnitId", &AdsSettings::testInterstitialUnitId},
    {"testRewardedUnitId", &AdsSettings::testRewardedUnitId},
};
} // namespace

core::Result<AdsSettings> parseAdsSettings(std::string_view json, std::string_view label) {
    const std::string where(label);
    // With exceptions off, bad input yields a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return core::fail(where + ": not valid JSON");
    if (!doc.is_object()) return core::fail(where + ": expected a JSON object of ad ids");
    // Keys absent from the JSON leave their members at the defaults.
    AdsSettings s;
    for (const auto& [key, value] : doc.items()) {
        Member member = nullptr;
        for (const auto& [name, m] : kKeys)
            if (key == name) member = m;
        // Unknown keys fail, so a misspelt id is reported instead of ignored.
        if (!member) return core::fail(where + ": unknown key \"" + key + "\"");
        if (!value.is_string()) return core::fail(where + ": \"" + key + "\" must be a string");
        auto text = value.get<std::string>();
        if (text.empty()) return core::fail(where + ": \"" + key + "\" must not be empty");
        s.*member = std::move(text);
    }
    return s;
}

core::Result<AdsSettings> loadAdsSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::fail(path + ": cannot open the ads settings file");
    std::ostringstream text;
    text << in.rdbuf();
    return parseAdsSettings(text.str(), path);
}

} // namespace hm::ads
